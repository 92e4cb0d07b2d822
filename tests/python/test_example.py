"""The README's example must run against the module the tests see."""
import pathlib
import runpy


def test_quickstart_runs(capsys):
    runpy.run_path(str(pathlib.Path(__file__).parents[2] / "examples" / "quickstart.py"), run_name="__main__")
    out = capsys.readouterr().out
    assert "(H @ H == H^2): True" in out and "<000|H|000> = (-2+0j)" in out
