#include "app/error_report.h"
