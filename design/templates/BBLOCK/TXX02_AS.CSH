#!/bin/csh -f
# _Z_START_SERVERS_Z_
# Starts the TP servers of the project.
source $PROJECT_SETUP
pelxxp start processing_group ${PROJECT_NAME}_proc
