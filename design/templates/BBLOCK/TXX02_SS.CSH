#!/bin/csh -f
# _Z_STOP_SERVERS_Z_
# Stops the TP servers of the project.
source $PROJECT_SETUP
pelxxp stop processing_group ${PROJECT_NAME}_proc
