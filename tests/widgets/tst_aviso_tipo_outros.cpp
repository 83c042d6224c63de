#include "widgets/EditarSelecionadasDialog.h"
#include "widgets/EditarVagaDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

// A space of a kind that the kind lists do not offer goes to the API as code 2, "Outros": the
// two edit dialogs say so while that kind is kept.
namespace {

// The dialog's line about kinds sent as "Outros": absent when `aviso` is empty, otherwise
// shown with exactly this text as its text and accessible name; `linha` is it when it is there.
void verificarAviso(QWidget* dialog, const char* nome, const QString& aviso, QLabel*& linha) {
    linha = dialog->findChild<QLabel*>(QString::fromLatin1(nome));
    if (aviso.isEmpty()) {
        QVERIFY(!linha);
        return;
    }
    QVERIFY(linha);
    QCOMPARE(linha->text(), aviso);
    QCOMPARE(linha->accessibleName(), aviso);
    QVERIFY(linha->isVisible());
}

}  // namespace

class TstAvisoTipoOutros : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editarVaga_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("aviso");  // empty: no line
        QTest::newRow("Moto") << QStringLiteral("Moto")
                              << QStringLiteral("A API recebe o tipo \"Moto\" como \"Outros\" (código 2).");
        QTest::newRow("other letter case") << QStringLiteral("pcd")
                                           << QStringLiteral("A API recebe o tipo \"pcd\" como \"Outros\" (código 2).");
        QTest::newRow("Electric") << QStringLiteral("Electric") << QString();
        QTest::newRow("Combustion") << QStringLiteral("Combustion") << QString();
        QTest::newRow("Pcd") << QStringLiteral("Pcd") << QString();
    }

    void editarVaga() {
        QFETCH(QString, tipo);
        QFETCH(QString, aviso);
        QWidget window;
        window.resize(700, 500);
        window.show();
        const ParkingSpaceModel vaga(QStringLiteral("v-1"), 0, QStringLiteral("Vaga 1"), false, tipo);
        EditarVagaDialog* dialog = EditarVagaDialog::abrir(&window, vaga, {});
        QLabel* linha = nullptr;
        verificarAviso(dialog, "avisoTipoOutros", aviso, linha);
        if (!linha || QTest::currentTestFailed()) {
            return;
        }
        // A kind chosen from the list replaces the space's own.
        QTest::keyClick(dialog->tipo(), Qt::Key_Down);
        QCOMPARE(dialog->tipoEditado(), QStringLiteral("Electric"));
        QVERIFY(!linha->isVisible());
    }

    void editarSelecionadas_data() {
        QTest::addColumn<QStringList>("tipos");
        QTest::addColumn<QString>("aviso");  // empty: no line
        QTest::newRow("one other kind")
            << QStringList{QStringLiteral("Electric"), QStringLiteral("Moto"), QStringLiteral("Moto")}
            << QStringLiteral("A API recebe o tipo \"Moto\" como \"Outros\" (código 2).");
        QTest::newRow("three other kinds")
            << QStringList{QStringLiteral("Moto"), QStringLiteral("Van"), QStringLiteral("Pcd"), QStringLiteral("Moto"),
                           QString()}
            << QStringLiteral("A API recebe os tipos \"Moto\", \"Van\" e \"\" como \"Outros\" (código 2).");
        QTest::newRow("only the listed kinds")
            << QStringList{QStringLiteral("Pcd"), QStringLiteral("Combustion"), QStringLiteral("Electric")} << QString();
    }

    void editarSelecionadas() {
        QFETCH(QStringList, tipos);
        QFETCH(QString, aviso);
        QWidget window;
        window.resize(700, 500);
        window.show();
        EditarSelecionadasDialog* dialog =
            EditarSelecionadasDialog::abrir(&window, static_cast<int>(tipos.size()), {});
        dialog->avisarTiposOutros(tipos);
        QLabel* linha = nullptr;
        verificarAviso(dialog, "avisoTiposOutros", aviso, linha);
        if (!linha || QTest::currentTestFailed()) {
            dialog->reject();
            return;
        }
        // One kind for all of them replaces theirs; back on "Manter" they keep their own.
        auto* tipo = dialog->findChild<QComboBox*>(QStringLiteral("tipoEmLoteCombo"));
        QVERIFY(tipo);
        QTest::keyClick(tipo, Qt::Key_Down);
        QCOMPARE(tipo->currentText(), QStringLiteral("Electric"));
        QVERIFY(!linha->isVisible());
        QTest::keyClick(tipo, Qt::Key_Up);
        QCOMPARE(tipo->currentText(), QStringLiteral("Manter"));
        QVERIFY(linha->isVisible());
        dialog->reject();
    }
};

QTEST_MAIN(TstAvisoTipoOutros)
#include "tst_aviso_tipo_outros.moc"
