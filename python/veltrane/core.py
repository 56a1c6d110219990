"""Basic structures of the SDK.

Every class here follows one pattern: the constructor asks the native module
for a new object (a bare proxy that owns it) and attaches it with
``Class_init``; ``__destroy__`` is the module function that frees the native
object when its last owner goes; ``<Class>_register`` makes the native module
hand out instances of the class wherever it returns such an object.
"""

from . import _VeltraneCore as _core

class CPoint:
    """A point with integer coordinates.

    ``CPoint()`` is (0, 0), ``CPoint(x, y)`` takes two ints in the 32-bit
    range, ``CPoint(other)`` copies another point.  A point indexes and
    unpacks as ``(x, y)``.
    """

    __destroy__ = _core.delete_CPoint

    def __init__(self, *args):
        _core.Class_init(self, _core.new_CPoint(*args))

    x = property(_core.CPoint_Getx, _core.CPoint_Setx, doc="The x coordinate.")
    y = property(_core.CPoint_Gety, _core.CPoint_Sety, doc="The y coordinate.")

    def set(self, x, y):
        """Sets both coordinates; on an error neither changes."""
        _core.CPoint_Set(self, x, y)

    def distance_to(self, other):
        """The Euclidean distance to another point, as a float."""
        return _core.CPoint_DistanceTo(self, other)

    @staticmethod
    def transform_coordinates(point, matrix):
        """A new point: ``point`` mapped through a 3x3 matrix given as a
        list of nine numbers, row after row."""
        return _core.CPoint_TransformCoordinates(point, matrix)

    def __getitem__(self, index):
        return _core.CPoint___getitem__(self, index)

    def __len__(self):
        return 2

    def __repr__(self):
        return f"CPoint({self.x}, {self.y})"


_core.CPoint_register(CPoint)
