#include <QTest>
class TestAdminUi : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(TestAdminUi)
#include "tst_admin_ui.moc"
