// Everything of the form run time in one include.
#pragma once

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/printer.h"
#include "platform/forms/runtime.h"
#include "platform/forms/tree.h"
#include "platform/forms/user.h"
