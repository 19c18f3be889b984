"""compare: its result, its refusals with the messages of the other front
ends, its warnings, and what it does when memory runs short."""

import re
import subprocess
import sys
import textwrap
import warnings

import numpy as np
import pandas as pd
import pytest
from sklearn.decomposition import PCA

import biplotcompare as bc
from conftest import read_points, real


def usarrests():
    return read_points("usarrests_points.csv")


def test_the_result_is_labelled_by_ordination_object_and_variable():
    ordinations = usarrests()
    result = bc.compare(ordinations)
    labels = ["corr1", "corr0", "corr05", "cov1"]
    assert result.ordinations == labels
    for frame in (result.distances, result.normalized):
        assert list(frame.index) == labels and list(frame.columns) == labels
        assert (frame.dtypes == np.float32).all()
    assert result.weights.dtype == np.float32 and result.weights.shape == (4, 50, 4)
    assert result.objects[0] == "Alabama" and list(result.variables) == [
        "Murder", "Assault", "UrbanPop", "Rape"]
    # The values the R tests read from the program's report.
    assert real(result.distances.loc["corr0", "corr1"]) == "  1.46120"
    assert real(result.normalized.loc["corr1", "corr0"]) == "  5.166133E-02"
    assert real(result.normalizing_constant) == "  28.2843"
    assert type(result.normalizing_constant) is np.float32
    assert result.option == 0 and result.points["cov1"] is ordinations["cov1"]
    assert repr(result).startswith("Comparison of 4 biplots of 50 objects and 4 variables "
                                   "(option 0)\n\nNormalized distances (normalizing constant "
                                   "28.2843):")


def test_a_weight_is_the_cosine_of_its_pair_weighted_by_the_lengths():
    # Object j and variable m of one ordination, in double precision.
    objects = np.array([[1.0, 0.0], [0.0, 2.0], [3.0, 4.0]])
    variables = np.array([[1.0, 1.0], [-2.0, 0.5]])
    result = bc.compare([(objects, variables), (objects[::-1].copy(), variables)])
    so, sv = (objects ** 2).sum(1), (variables ** 2).sum(1)
    cosines = objects @ variables.T / np.sqrt(np.outer(so, sv))
    expected = cosines * (so[:, None] / so.max() + sv[None, :] / sv.max()) / 2
    np.testing.assert_allclose(result.weights[0], expected, rtol=1e-6)
    assert result.ordinations == ["ordination 1", "ordination 2"]
    assert list(result.objects) == ["object 1", "object 2", "object 3"]
    assert list(result.variables) == ["variable 1", "variable 2"]


def test_points_without_names_take_those_of_the_others():
    named = usarrests()["corr1"]
    plain = bc.biplot_points((named.objects.to_numpy(), named.variables.to_numpy()))
    result = bc.compare({"plain": plain, 7: named})
    assert result.objects[1] == "Alaska" and result.ordinations == ["plain", "7"]
    assert result.distances.loc["plain", "7"] == 0


def test_points_given_as_32_bit_or_whole_numbers_are_the_same_reals():
    rng = np.random.default_rng(5)
    objects, variables = rng.normal(size=(6, 3)), rng.normal(size=(4, 3))
    singles = [(objects.astype(np.float32), variables.astype(np.float32)),
               (np.round(objects * 100).astype(np.int64), np.round(variables * 100).astype(int))]
    doubles = [(a.astype(np.float64), b.astype(np.float64)) for a, b in singles]
    assert bc.compare(singles).weights.tobytes() == bc.compare(doubles).weights.tobytes()


def test_names_are_compared_and_shown_as_text():
    numbered = (pd.DataFrame(np.eye(3), index=[1, 2, 3]), pd.DataFrame(np.eye(3)[:2],
                                                                       index=[10, 20]))
    lettered = (pd.DataFrame(np.eye(3), index=["1", "2", "3"]), np.eye(3)[:2])
    result = bc.compare({"numbered": numbered, "lettered": lettered})
    assert list(result.objects) == ["1", "2", "3"] and list(result.variables) == ["10", "20"]
    with pytest.raises(ValueError, match="object 3 is '4' in ordination 'other' but '3'"):
        bc.compare({"numbered": numbered,
                    "other": (pd.DataFrame(np.eye(3), index=[1, 2, 4]), np.eye(3)[:2])})


@pytest.mark.parametrize("option, taken", [(1, 1), (np.int64(2), 2), (3.0, 3), (-5, -5),
                                           (2**31 - 1, 2**31 - 1)])
def test_the_option_is_any_whole_number_of_32_bits(option, taken):
    assert bc.compare(usarrests(), option=option).option == taken


@pytest.mark.parametrize("option", [0.5, "1", None, True, float("nan"), 2**31, -(2**31)])
def test_other_options_are_refused(option):
    with pytest.raises(ValueError, match="'option' is a whole number: 0 for squared lengths, "
                                         "1 for lengths"):
        bc.compare(usarrests(), option=option)


def changed(label, kind, row, value):
    ordinations = usarrests()
    frame = getattr(ordinations[label], kind)
    frame.iloc[row, 0] = value
    return ordinations


def renamed(label, kind, names):
    ordinations = usarrests()
    getattr(ordinations[label], kind).index = names
    return ordinations


def only(label, objects=None, variables=None, axes=None):
    ordinations = usarrests()
    p = ordinations[label]
    o = p.objects if objects is None else p.objects.iloc[objects]
    v = p.variables if variables is None else p.variables.iloc[variables]
    ordinations[label] = bc.BiplotPoints(o, v, axes=axes)
    return ordinations


VARIABLES = ["Murder", "Assault", "UrbanPop", "Rape"]
REFUSED = [
    (TypeError, "give the ordinations as a dict or a list, one item an ordination: "
                "{'A': fit1, 'B': fit2}", lambda: usarrests()["corr1"]),
    (TypeError, "give the ordinations as a dict or a list",
     lambda: (np.eye(2), np.eye(2))),
    (TypeError, "give the ordinations as a dict or a list", lambda: "corr1"),
    (ValueError, "there are no ordinations to compare", lambda: {}),
    (ValueError, "two ordinations are named '1': every ordination needs a name of its own",
     lambda: {1: usarrests()["corr1"], "1": usarrests()["corr0"]}),
    (TypeError, "ordination 'B': the points of a PCA need its data",
     lambda: {"A": usarrests()["corr1"], "B": PCA().fit(np.eye(3))}),
    (ValueError, "ordination 'cov1' has a coordinate that is not a finite number (NaN): "
                 "object 'Iowa'", lambda: changed("cov1", "objects", 14, np.nan)),
    (ValueError, "ordination 'corr0' has a coordinate that is not a finite number (-Inf): "
                 "variable 'Rape'", lambda: changed("corr0", "variables", 3, -np.inf)),
    (ValueError, "ordination 'corr05' has a coordinate beyond the range of 32-bit reals (1e+39): "
                 "object 'Alaska'; the program would hold it as infinity",
     lambda: changed("corr05", "objects", 1, 1e39)),
    (ValueError, "beyond the range of 32-bit reals (-3.4028236e+38)",
     lambda: changed("corr05", "objects", 1, -3.4028236e38)),
    (ValueError, "ordination 'cov1' has 1 dimensions and 'corr1' 2: draw every ordination on "
                 "as many axes", lambda: only("cov1", axes=[0])),
    (ValueError, "ordination 'corr0' has 49 objects and 'corr1' 50: every ordination must have "
                 "the same objects", lambda: only("corr0", objects=slice(1, None))),
    (ValueError, "ordination 'cov1' has 3 variables and 'corr1' 4: every ordination must have "
                 "the same variables", lambda: only("cov1", variables=[0, 1, 2])),
    (ValueError, "variable 3 is 'Rape' in ordination 'cov1' but 'UrbanPop' in 'corr1': the same "
                 "variables in another order; put the rows in one order",
     lambda: only("cov1", variables=[0, 1, 3, 2])),
    (ValueError, "variable 4 is 'rape' in ordination 'corr05' but 'Rape' in 'corr1'",
     lambda: renamed("corr05", "variables", VARIABLES[:3] + ["rape"])),
    (ValueError, "a biplot needs at least one object and one variable",
     lambda: [(np.ones((0, 2)), np.ones((3, 2)))]),
    (ValueError, "a biplot needs at least one object and one variable",
     lambda: [(np.ones((3, 2)), np.ones((0, 2)))] * 2),
    (ValueError, "a biplot needs at least one axis", lambda: [(np.ones((3, 0)), np.ones((2, 0)))]),
]


@pytest.mark.parametrize("error, message, make", REFUSED, ids=[m for _, m, _ in REFUSED])
def test_what_the_program_cannot_take_is_refused_with_the_reason(error, message, make):
    given = make()
    with pytest.raises(error, match=re.escape(message)) as raised:
        bc.compare(given)
    # The message is the whole of it, not a message and a chained cause.
    assert raised.value.__cause__ is None


def test_the_largest_32_bit_real_and_the_smallest_are_taken():
    ordinations = changed("corr05", "objects", 1, 3.4028234e38)
    ordinations["corr05"].objects.iloc[2, 0] = 1e-46
    with pytest.warns(bc.PointWarning, match="'corr05': object 'Alaska'"):
        result = bc.compare(ordinations)
    assert np.isnan(result.distances.loc["corr05", "corr1"])


def test_points_without_direction_are_named_in_one_warning():
    ordinations = usarrests()
    ordinations["corr1"].objects.iloc[[0, 5], :] = 0.0
    ordinations["cov1"].variables.iloc[1, :] = [1e-30, -2e-40]
    with pytest.warns(bc.PointWarning) as caught:
        bc.compare(ordinations)
    assert [str(w.message) for w in caught] == [
        "points of zero length give NaN weights and NaN distances for their ordination: "
        "'corr1': object 'Alabama', object 'Colorado'; 'cov1': variable 'Assault'"]
    assert caught[0].filename == __file__


def test_a_warning_names_the_first_ten_points_and_counts_the_rest():
    objects = np.zeros((30, 2))
    objects[0] = [1.0, 1.0]
    pair = (objects, np.ones((2, 2)))
    with pytest.warns(bc.PointWarning) as caught:
        bc.compare({"A": pair, "B": pair})
    message = str(caught[0].message)
    assert "'A': object 2, object 3" in message
    assert "object 11, and 19 more; 'B': and 29 more" in message
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        bc.compare(usarrests())


def test_arrays_past_the_programs_32_bit_sizes_are_a_memory_error():
    # 30,000 objects and 30,000 variables: 3.6 GB of weights, which the
    # program refuses before it asks for any.
    points = (np.ones((30000, 1)), np.ones((30000, 1)))
    with pytest.raises(MemoryError, match="32-bit sizes .* 10004, Buffer allocation failed"):
        bc.compare([points])


def test_storage_that_cannot_be_had_is_a_memory_error():
    # 1.6 GB of weights, within the program's sizes, under a 1 GB limit on
    # the address space of the process that asks for them.
    script = textwrap.dedent("""
        import resource
        import numpy as np
        import biplotcompare as bc
        points = (np.ones((20000, 1)), np.ones((20000, 1)))
        used = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
        limit = used + (1 << 30)
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        try:
            bc.compare([points])
        except MemoryError as error:
            print(error)
        small = bc.compare([(np.eye(2), np.eye(2))] * 2)
        print(small.distances.iloc[0, 1])
    """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout == ("not enough memory for the arrays of this comparison (the program's "
                          "10004, Buffer allocation failed)\n0.0\n")


@pytest.mark.parametrize("seed, taken", [(0, 0), (18446744073709551615, 2**64 - 1),
                                         (np.uint64(2**64 - 1), 2**64 - 1), (42.0, 42),
                                         (1e19, 10**19), (np.int32(7), 7)])
def test_a_seed_is_a_whole_number_of_64_bits(seed, taken):
    assert bc.check_seed(seed) == taken and type(bc.check_seed(seed)) is int


@pytest.mark.parametrize("seed, error", [(2**64, ValueError), (-1, ValueError),
                                         (18446744073709551616.0, ValueError), (0.5, ValueError),
                                         (float("inf"), ValueError), (float("nan"), ValueError),
                                         ("7", TypeError), (True, TypeError), (None, TypeError)])
def test_other_seeds_are_refused(seed, error):
    with pytest.raises(error, match=r"^the seed is a whole number from 0 to "
                                    r"18446744073709551615$"):
        bc.check_seed(seed)


def test_to_files_says_it_is_not_there_yet():
    with pytest.raises(NotImplementedError, match="to_files is not available"):
        bc.compare(usarrests()).to_files("anywhere")
