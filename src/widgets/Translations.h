#pragma once

class QCoreApplication;

namespace vxr {

// Loads Qt's own Chinese translations, so standard buttons and dialogs read
// 确定 / 取消 / 是 / 否. Returns false when the translations are not installed;
// the program then runs with Qt's English captions.
bool installChineseTranslations(QCoreApplication &app);

} // namespace vxr
