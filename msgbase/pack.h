// Packed message texts (being written).
#pragma once
