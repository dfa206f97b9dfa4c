#!/bin/csh -f
# _Z_DELETE_SERVERS_Z_
# Deletes the TP servers of the project.
source $PROJECT_SETUP
pelxxp delete processing_group ${PROJECT_NAME}_proc
pelxxp delete task_group ${PROJECT_NAME}_tasks
pelxxp delete task_group ${PROJECT_NAME}_task0
