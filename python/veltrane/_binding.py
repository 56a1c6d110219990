"""What the package's modules share in defining their classes."""

from types import ModuleType
from typing import Any


def field(module: ModuleType, name: str, doc: str | None = None) -> Any:
    """A property over the native module's <name>_get / <name>_set pair."""
    return property(getattr(module, name + "_get"), getattr(module, name + "_set"), doc=doc)


def constants(module: ModuleType) -> dict[str, int]:
    """The native module's constants: its names in capitals."""
    return {name: value for name, value in vars(module).items() if name.isupper()}
