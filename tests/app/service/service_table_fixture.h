// Loading a service table the way the service client tests need it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/common/map_service_table.h"
#include "app/common/setting_info.h"

namespace servicetest {

// A new service table over the settings' registry, loaded with text (the
// test service's table lines); a fatal failure when the table refuses it,
// so call it under ASSERT_NO_FATAL_FAILURE.
inline void LoadServiceTable(std::unique_ptr<CMapServiceTable>& table, const CSettingInfo& settings,
                             const std::string& text) {
  table = std::make_unique<CMapServiceTable>(settings.Registry());
  ASSERT_EQ(table->Load(text.c_str(), text.size()), 1);
}

}  // namespace servicetest
