import gc

import pytest

import _tolvane
from _tolvane import Map


def test_new_map_is_empty():
    assert len(Map()) == 0


@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"x": 1}), ((None,), {})])
def test_constructor_takes_no_arguments(args, kwargs):
    with pytest.raises(TypeError):
        Map(*args, **kwargs)


def test_maps_compare_and_hash_by_identity():
    a, b = Map(), Map()
    assert a != b and a == a
    assert len({a, b}) == 2


def test_subclass_instances_carry_state_and_are_collected():
    class Tagged(Map):
        def __init__(self, tag):
            super().__init__()
            self.tag = tag

        def __new__(cls, tag):
            return super().__new__(cls)

    t = Tagged("x")
    t.cycle = t
    assert t.tag == "x" and len(t) == 0 and isinstance(t, Map)
    del t
    assert gc.collect() >= 1


def test_map_has_no_other_members():
    public = {n for n in dir(Map) if not n.startswith("_")}
    assert public == set()
