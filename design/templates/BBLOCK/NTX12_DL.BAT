_Z_CLIENT_DLL_Z_
rem Builds the client DLL through which the Visual Basic client calls
rem the task group Z_PROJECT_NAME_ZZ_TASK0_SUFFIX_Z.
@echo off
stdl -c Z_PROJECT_NAME_ZZ_TASK0_SUFFIX_Z.std
link /dll /out:Z_PROJECT_NAME_Z.dll Z_PROJECT_NAME_Z.obj tpxpcli.lib
echo Client DLL Z_PROJECT_NAME_Z.dll built.
