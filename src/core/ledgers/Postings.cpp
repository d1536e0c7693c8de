#include "core/ledgers/Postings.h"

namespace Postings {

QString placeholderMessage() {
    return QStringLiteral("单号已失效（本单的预留记录不存在或已被保存），本单未保存，请关闭窗口后重新打开。");
}

} // namespace Postings
