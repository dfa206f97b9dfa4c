# The order in which ctest -j starts the suite. On a machine of few
# processors the slow cases must start first, beside the fast ones: started
# last, they alone would run on while the other processors idle. ctest runs
# the cases of the highest COST first; COST set here also wins over the
# times that ctest itself records in a build folder, so a fresh clone is
# ordered as well as a build folder that has run the suite before.
#
# PRAVIK_COST_<test program> is the COST of every case of a program of
# pravik_test (about the seconds its slowest case takes), PRAVIK_COST_<case>
# that of one ctest case. A program named nowhere here that gives a TIMEOUT
# of its own (its cases are slow) gets a tenth of that TIMEOUT; the cases of
# other programs start after all of these, in the order they are declared.

# Every fuzz run: a fixed count of inputs, processor-bound.
set(PRAVIK_FUZZ_COST 20)
