import _tolvane


def test_module_doc():
    assert _tolvane.__doc__ == "The Python bindings to Tolvane."
