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

# Programs whose cases mostly wait (for router nodes in namespaces of their
# own, for peers' time-outs): each of their cases takes a "wait" slot, every
# other case a "cpu" slot, so that ctest runs both kinds side by side.
set(PRAVIK_WAITING_TESTS "_node_tests$")

# Every fuzz run: a fixed count of inputs, processor-bound.
set(PRAVIK_FUZZ_COST 20)

# Seconds a case took on average in a run of the whole suite beside other
# builds (15 processors, about four jobs to each): only the order counts.
set(PRAVIK_COST_docs_guides 600)
set(PRAVIK_COST_fuzz.design_structure_file_fuzz 75)
set(PRAVIK_COST_builder_fk_form_tests 50)
set(PRAVIK_COST_builder_pk_form_tests 45)
set(PRAVIK_COST_fuzz.builder_project_files_fuzz 45)
set(PRAVIK_COST_fuzz.platform_profile_fuzz 40)
set(PRAVIK_COST_builder_project_manager_tests 40)
set(PRAVIK_COST_builder_project_tests 35)
set(PRAVIK_COST_builder_table_form_tests 35)
set(PRAVIK_COST_builder_dictionary_manager_tests 30)
set(PRAVIK_COST_builder_column_form_tests 27)
set(PRAVIK_COST_builder_mtab_form_tests 27)
set(PRAVIK_COST_builder_tables_tests 18)
set(PRAVIK_COST_builder_mtab_data_tests 17)
set(PRAVIK_COST_builder_project_generation_tests 16)
set(PRAVIK_COST_builder_columns_data_tests 15)
set(PRAVIK_COST_builder_dict_domains_data_tests 15)
set(PRAVIK_COST_builder_keys_data_tests 14)
set(PRAVIK_COST_builder_mainwindow_tests 12)
set(PRAVIK_COST_design_dbaccess_tests 7)
set(PRAVIK_COST_builder_server_build_tests 5)
set(PRAVIK_COST_builder_appservices_tests 3)
set(PRAVIK_COST_fuzz.platform_appframe_script_fuzz 6)
set(PRAVIK_COST_fuzz.platform_registry_hive_fuzz 3)
set(PRAVIK_COST_fuzz.builder_record_buffer_fuzz 1)
set(PRAVIK_COST_fuzz.platform_appframe_command_line_fuzz 1)
set(PRAVIK_COST_fuzz.platform_base_date_text_fuzz 1)
set(PRAVIK_COST_fuzz.builder_condition_check_fuzz 1)
