// The window opens where it closed, in the user's settings (a throwaway settings folder here),
// and in the middle of the screen when no screen shows that place any more.
#include "app/MyApp.h"
#include "app/SetupLocator.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TstLugarDaJanela : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

    // Opens the window, moves it to `lugar` (maximised if asked) and closes it.
    static void abrirEFechar(const QRect& lugar, bool maximizar = false) {
        MyApp janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.setGeometry(lugar);
        QTRY_COMPARE(janela.geometry(), lugar);
        if (maximizar) {
            janela.showMaximized();
            QTRY_VERIFY(janela.isMaximized());
        }
        QVERIFY(janela.close());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_settings.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Tuvira"));
        QCoreApplication::setApplicationName(QStringLiteral("tuvira-admin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        setupLocator();
    }

    void init() { QSettings().clear(); }

    void firstRunKeepsTheDefaultSize() {
        MyApp janela;
        QCOMPARE(janela.size(), QSize(1120, 760));
        QVERIFY(!janela.isMaximized());
    }

    void sizeAndPlaceComeBack() {
        const QRect lugar(30, 40, 1100, 700);
        abrirEFechar(lugar);
        QVERIFY(QFile::exists(m_settings.filePath(QStringLiteral("Tuvira/tuvira-admin.conf"))));
        MyApp janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.geometry(), lugar);
    }

    // A maximised window opens maximised, and restored it goes back to where it was before.
    void maximisedComesBackMaximised() {
        const QRect lugar(20, 10, 1090, 690);
        abrirEFechar(lugar, true);
        MyApp janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QTRY_VERIFY(janela.isMaximized());
        janela.showNormal();
        QTRY_COMPARE(janela.geometry(), lugar);
    }

    void placeNoScreenShowsGoesToTheMiddle_data() {
        QTest::addColumn<QRect>("lugar");
        QTest::newRow("right of every screen") << QRect(6000, 100, 1100, 700);
        QTest::newRow("below every screen") << QRect(100, 5000, 1100, 700);
        QTest::newRow("left of every screen") << QRect(-5000, 100, 1100, 700);
        // Most of it shows, but not its top edge, by which it is taken.
        QTest::newRow("top edge above the screen") << QRect(100, -650, 1100, 700);
    }

    void placeNoScreenShowsGoesToTheMiddle() {
        QFETCH(QRect, lugar);
        abrirEFechar(lugar);
        MyApp janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
        // Within a few pixels: the platform may nudge a window wider than the screen.
        const QPoint desvio = janela.geometry().center() - tela.center();
        QVERIFY2(desvio.manhattanLength() <= 4, qPrintable(QStringLiteral("%1, %2").arg(desvio.x()).arg(desvio.y())));
        // The kept size, as far as the screen and the window's least size allow.
        QCOMPARE(janela.size(), lugar.size().boundedTo(tela.size()).expandedTo(janela.minimumSize()));
    }
};

QTEST_MAIN(TstLugarDaJanela)
#include "tst_lugar_da_janela.moc"
