"""A first look at the module: what it is and what it holds."""
import _tolvane

print(_tolvane.__doc__)
print("classes:", ", ".join(getattr(_tolvane, "__all__", [])) or "(none yet)")
