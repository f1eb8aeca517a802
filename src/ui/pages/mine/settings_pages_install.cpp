/*
 * Registers the function that creates the settings page under its page kind.
 */
#include "ui/pages/mine/mine_pages.h"

#include "ui/pages/mine/system_setting_page.h"

namespace minepages {
void installSettingsPages() {
    setMaker(Kind::systemSetting, [] { return static_cast<QWidget *>(new SystemSettingPage); });
}
} // namespace minepages
