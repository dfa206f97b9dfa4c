#!/bin/csh -f
# _Z_CREATE_SERVERS_Z_
# Creates the TP servers of the project.
source $PROJECT_SETUP
pelxxp create task_group ${PROJECT_NAME}_task0
pelxxp create task_group ${PROJECT_NAME}_tasks
pelxxp create processing_group ${PROJECT_NAME}_proc
