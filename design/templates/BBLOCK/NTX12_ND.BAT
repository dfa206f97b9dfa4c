rem _Z_BUILD_NODEBUG_Z_
rem Builds the TP servers of project Z_PROJECT_NAME_Z without debugging.
call Z_DATASET_NAME_ZZ_SUFFIX_Z.bat
cd %DSET_SRC%
nmake /f Z_PROJECT_NAME_ZZ_BUILDSUFFIX_Z.mak CFLAGS=/O2
