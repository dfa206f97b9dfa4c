rem demo_client_dll.bat     CREATE CLIENT DLL
rem Builds the client DLL through which the Visual Basic client calls the task0 group.
@echo off
stdl -c -D demod demo_task0_grp
link /dll /out:demo.dll demo.obj tpxpcli.lib
echo Client DLL demo.dll built.
