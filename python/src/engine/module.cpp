// biplotcompare._engine: the program's analysis and number formatting, for
// the Python package. The checks and messages a user sees live in Python;
// this module checks only what keeps its memory accesses sound.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/comparison.h"
#include "textio/free_format_output.h"

namespace py = pybind11;

namespace {

using Coordinates = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Reals = py::array_t<float, py::array::c_style>;

std::int32_t count_of(py::ssize_t count, const char* what) {
  if (count > std::numeric_limits<std::int32_t>::max()) {
    throw py::value_error(std::string("too many ") + what + " for the program's 32-bit counts");
  }
  return static_cast<std::int32_t>(count);
}

[[noreturn]] void memory_error(const char* message) {
  PyErr_SetString(PyExc_MemoryError, message);
  throw py::error_already_set();
}

// Every block two-dimensional, the objects and the variables of every
// ordination as many as the first's, all with one width.
void check_shapes(const std::vector<Coordinates>& objects, const std::vector<Coordinates>& variables) {
  if (objects.size() != variables.size()) {
    throw py::value_error("as many variable blocks as object blocks are needed");
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    for (const Coordinates* block : {&objects[i], &variables[i]}) {
      if (block->ndim() != 2) throw py::value_error("every block of points is two-dimensional");
    }
    if (objects[i].shape(0) != objects[0].shape(0) ||
        variables[i].shape(0) != variables[0].shape(0) ||
        objects[i].shape(1) != objects[0].shape(1) ||
        variables[i].shape(1) != objects[0].shape(1)) {
      throw py::value_error("every ordination needs the shape of the first");
    }
  }
}

// The weights [ordination, object, variable] where the program keeps them:
// ordination fastest, then variable, then object. The array holds the
// comparison, which gives its storage back when the array goes.
py::array weights_view(std::unique_ptr<engine::Comparison> comparison) {
  const analysis::RunParameters& p = comparison->parameters;
  const auto n = static_cast<py::ssize_t>(p.ordination_count);
  const auto objects = static_cast<py::ssize_t>(p.object_count);
  const auto variables = static_cast<py::ssize_t>(p.variable_count);
  const auto size = static_cast<py::ssize_t>(sizeof(float));
  float* data = comparison->arrays.pair_weights.data;
  py::capsule owner(comparison.release(), [](void* held) {
    delete static_cast<engine::Comparison*>(held);
  });
  return py::array(py::dtype::of<float>(), {n, objects, variables},
                   {size, size * n * variables, size * n}, data, owner);
}

py::tuple compare(const std::vector<Coordinates>& objects, const std::vector<Coordinates>& variables,
                  std::int32_t option) {
  if (objects.empty()) throw py::value_error("there are no ordinations to compare");
  check_shapes(objects, variables);
  analysis::RunParameters p;
  p.ordination_count = count_of(static_cast<py::ssize_t>(objects.size()), "ordinations");
  p.object_count = count_of(objects[0].shape(0), "objects");
  p.variable_count = count_of(variables[0].shape(0), "variables");
  p.dimension_count = count_of(objects[0].shape(1), "dimensions");
  p.weighting_option = option;
  const auto n = static_cast<py::ssize_t>(p.ordination_count);
  const py::ssize_t points = static_cast<py::ssize_t>(p.object_count) + p.variable_count;

  std::vector<engine::OrdinationPoints> ordinations(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ordinations[i] = {objects[i].data(), variables[i].data()};
  }
  Reals raw({n, n});
  Reals normalized({n, n});
  Reals squared_lengths({n, points});
  auto comparison = std::make_unique<engine::Comparison>();
  float* raw_data = raw.mutable_data();
  float* lengths_data = squared_lengths.mutable_data();
  engine::Outcome outcome;
  {
    const py::gil_scoped_release unlocked;
    outcome = engine::compare(p, ordinations.data(), raw_data, lengths_data, *comparison);
  }
  if (outcome == engine::Outcome::too_large) {
    memory_error("the arrays of this comparison would pass the program's 32-bit sizes (2 GiB an "
                 "array): the program ends such a run with 10004, Buffer allocation failed");
  }
  if (outcome == engine::Outcome::no_memory) {
    memory_error("not enough memory for the arrays of this comparison (the program's 10004, "
                 "Buffer allocation failed)");
  }
  const analysis::DistanceMatrix& d = comparison->arrays.distances;
  float* out = normalized.mutable_data();
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    for (std::int32_t l = 1; l <= p.ordination_count; ++l) *out++ = d(i, l);
  }
  const float constant = comparison->normalizing_constant;
  return py::make_tuple(weights_view(std::move(comparison)), raw, normalized, constant,
                        squared_lengths);
}

// The characters the program writes for a real item, its sign lead included.
std::string format_real32(float value) {
  char out[textio::item_buffer_size];
  return std::string(out, static_cast<std::size_t>(textio::format_real32(value, out)));
}

std::string format_int32(std::int32_t value) {
  char out[textio::item_buffer_size];
  return std::string(out, static_cast<std::size_t>(textio::format_int32(value, out)));
}

}  // namespace

PYBIND11_MODULE(_engine, m) {
  m.doc() = "The program's analysis and number formatting, in process.";
  m.def("compare", &compare, py::arg("objects"), py::arg("variables"), py::arg("option"),
        "Pair weights and distances of ordinations given as lists of object and variable "
        "blocks: (weights, raw distances, normalized distances, normalizing constant, squared "
        "lengths).");
  m.def("format_real32", &format_real32, py::arg("value"),
        "The characters the program writes for a 32-bit real item.");
  m.def("format_int32", &format_int32, py::arg("value"),
        "The characters the program writes for an integer item.");
}
