// biplot-compare: compares several ordinations (biplots) of one data set.
#include "analysis/run_analysis.h"
#include "textio/program_entry.h"

int main() { textio::run_program(&analysis::run_analysis); }
