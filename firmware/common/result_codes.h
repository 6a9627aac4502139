// What a command handler returns, and so which reply token the host gets. Every layer that
// runs commands or hands back their outcome may include this.
#pragma once

// Any value other than these counts as success.
constexpr unsigned RESULT_ERROR = 0;          // "!\r"
constexpr unsigned RESULT_OK = 1;             // ">\r"
constexpr unsigned RESULT_INTERNAL_ERROR = 2; // "#\r"
constexpr unsigned RESULT_SILENT = 3;         // no reply
