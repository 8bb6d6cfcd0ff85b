// The message base library: everything that reads or writes the binary base
// shared by the reader and the mail processor.
#pragma once

#include "msgbase/area_address.h"
#include "msgbase/area_record.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/message_record.h"
#include "msgbase/message_writer.h"
#include "msgbase/net_address.h"
#include "msgbase/node_config.h"
#include "msgbase/origin_table.h"
#include "msgbase/pack.h"
#include "msgbase/pointers.h"
