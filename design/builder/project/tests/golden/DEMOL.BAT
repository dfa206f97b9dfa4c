rem DEMOL.BAT     CREATE CLIENT DLL
rem Builds the client DLL through which the Visual Basic client calls
rem the task group DEMO0.
@echo off
stdl -c DEMO0.std
link /dll /out:DEMO.dll DEMO.obj tpxpcli.lib
echo Client DLL DEMO.dll built.
