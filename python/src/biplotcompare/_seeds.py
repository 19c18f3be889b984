"""Seeds of the random verbs: the same rule as biplot-tools and the R package."""

import numbers

__all__ = ["check_seed"]

SEED_MAX = 2**64 - 1
_MESSAGE = f"the seed is a whole number from 0 to {SEED_MAX}"


def check_seed(seed):
    """The seed as a Python int: a whole number from 0 to 2**64 - 1.

    Integers (Python's and NumPy's) and whole floats are taken; anything
    else, a bool, a string, a fraction or a number out of range, is refused
    with the message biplot-tools gives.
    """
    if isinstance(seed, bool) or not isinstance(seed, numbers.Real):
        raise TypeError(_MESSAGE)
    if isinstance(seed, numbers.Integral):
        value = int(seed)
    else:
        value = float(seed)
        if not value.is_integer():
            raise ValueError(_MESSAGE)
        value = int(value)
    if not 0 <= value <= SEED_MAX:
        raise ValueError(_MESSAGE)
    return value
