#pragma once
// The database layer in one include.
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Files.h"
#include "platform/db/Jet.h"
#include "platform/db/Params.h"
#include "platform/db/Protected.h"
#include "platform/db/Query.h"
