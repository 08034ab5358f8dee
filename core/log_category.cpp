/*
 * Defines, once for the program, the logging category the header declares.
 */
#include "core/log_category.h"

Q_LOGGING_CATEGORY(lcKobrix, "kobrix")
