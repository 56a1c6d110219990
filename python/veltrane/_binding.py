"""What the package's modules share in defining their classes."""

from ._construct import Constructor as _Constructor


class NativeObject:
    """The base of every class of the package that carries an SDK object.

    ``this`` holds the proxy of the native object.  It is a slot, not an
    entry of the instance's dictionary, so the native modules read and write
    it at a fixed place; instances still take any other attribute.
    """

    __slots__ = ("this", "__dict__", "__weakref__")


def constructor(new, arguments=True):
    """The ``__init__`` of a class that only makes its native object with the
    native module's ``new`` function: it calls ``new(*args)`` (``new()``
    with ``arguments`` false, when ``__init__`` takes none) and attaches the
    proxy to the instance with the steps of ``Class_init`` (as ``this``, or
    behind a proxy the instance already carries), in one native call."""
    return _Constructor(new, arguments)


def field(module, name, doc=None):
    """A property over the native module's <name>_get / <name>_set pair."""
    return property(getattr(module, name + "_get"), getattr(module, name + "_set"), doc=doc)


def constants(module):
    """The native module's constants: its names in capitals."""
    return {name: value for name, value in vars(module).items() if name.isupper()}
