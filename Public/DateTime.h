// The date-time of the records and of the time routines, without either's header.
#pragma once

using TDateTime = double;  // days since 1899-12-30, the fraction is the time of day
