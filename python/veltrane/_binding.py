"""What the package's modules share in defining their classes."""

import functools
import inspect
from types import ModuleType
from typing import Any, Callable, TypeVar

from ._construct import Constructor as _Constructor

_Init = TypeVar("_Init", bound=Callable[..., None])


class NativeObject:
    """The base of every class of the package that carries an SDK object.

    ``this`` holds the proxy of the native object.  It is a slot, not an
    entry of the instance's dictionary, so the native modules read and write
    it at a fixed place; instances still take any other attribute.
    """

    __slots__ = ("this", "__dict__", "__weakref__")


def constructor(new: Callable[..., Any]) -> Callable[[_Init], _Init]:
    """Decorates the typed signature of an ``__init__`` that only makes its
    native object with the native module's ``new`` function::

        @constructor(_core.new_CPoint)
        def __init__(self, *args: Any) -> None: ...

    The ``__init__`` becomes one native call that calls ``new(*args)`` (or
    ``new()`` when the signature is ``(self)``) and attaches the proxy to the
    instance with the steps of ``Class_init`` (as ``this``, or behind a proxy
    the instance already carries).  The signature's body never runs; its
    name, annotations and docstring stay readable, for ``inspect`` and
    ``typing`` (``typing.get_overloads`` included)."""

    def native(signature: _Init) -> _Init:
        code = signature.__code__
        takes_arguments = bool(code.co_flags & inspect.CO_VARARGS)
        if (code.co_argcount != 1 or code.co_posonlyargcount or code.co_kwonlyargcount
                or code.co_flags & inspect.CO_VARKEYWORDS):
            raise TypeError(f"constructor: {signature.__qualname__} must take (self) or (self, *args)")
        init = _Constructor(new, takes_arguments)
        functools.update_wrapper(init, signature)
        return init

    return native


def field(module: ModuleType, name: str, doc: str | None = None) -> Any:
    """A property over the native module's <name>_get / <name>_set pair."""
    return property(getattr(module, name + "_get"), getattr(module, name + "_set"), doc=doc)


def constants(module: ModuleType) -> dict[str, int]:
    """The native module's constants: its names in capitals."""
    return {name: value for name, value in vars(module).items() if name.isupper()}
