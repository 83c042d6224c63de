/*
 * Runs tables of texts through the two NumberText parsers and checks which ones give a number and
 * which give an empty optional. Each `_data` slot fills the table for the slot of the same name,
 * and Qt Test calls that slot once per row. Both parsers drop blanks around the text but refuse
 * other text they cannot read in full. They differ at the limits of the type: a whole number that
 * does not fit is refused, while a decimal that does not fit becomes an infinity. NaN has its own
 * test because it compares unequal even to itself.
 */
#include "models/NumberText.h"

#include <QTest>

#include <cmath>
#include <limits>

class TstNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In rows with `valid` false, `value` is only a filler for the column and is not compared.
    void wholeNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << QStringLiteral("15") << true << qint64(15);
        QTest::newRow("blanks around") << QStringLiteral(" \t15\n ") << true << qint64(15);
        QTest::newRow("plus") << QStringLiteral("+7") << true << qint64(7);
        QTest::newRow("minus zero") << QStringLiteral("-0") << true << qint64(0);
        QTest::newRow("leading zeros") << QStringLiteral("007") << true << qint64(7);
        // This row, the next and "too large" pin the exact qint64 bounds: 9223372036854775807
        // parses, and one more gives an empty optional instead of wrapping or clamping.
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << true
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << QStringLiteral("-9223372036854775808") << true
                                  << std::numeric_limits<qint64>::min();
        QTest::newRow("too large") << QStringLiteral("9223372036854775808") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("blanks only") << QStringLiteral("  ") << false << qint64(0);
        // A whole value in another notation is refused too: 1e3 does not become 1000, and 15.5 is
        // not cut to 15.
        QTest::newRow("fraction") << QStringLiteral("15.5") << false << qint64(0);
        QTest::newRow("exponent") << QStringLiteral("1e3") << false << qint64(0);
        QTest::newRow("sign alone") << QStringLiteral("-") << false << qint64(0);
        QTest::newRow("blank inside") << QStringLiteral("1 5") << false << qint64(0);
        QTest::newRow("blank after sign") << QStringLiteral("- 5") << false << qint64(0);
        QTest::newRow("hex") << QStringLiteral("0x10") << false << qint64(0);
        QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0665") << false << qint64(0);
    }

    // QCOMPARE leaves the function when it fails, so the optional is read only once it is known to
    // hold a value.
    void wholeNumber() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const std::optional<qint64> parsed = NumberText::wholeNumber(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(*parsed, value);
        }
    }

    // The accepted syntax is wider than for whole numbers: digits may be absent on one side of the
    // point, but not on both, and an exponent needs digits of its own.
    void decimalNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("fraction") << QStringLiteral("2.5") << true << 2.5;
        QTest::newRow("whole") << QStringLiteral("5") << true << 5.0;
        QTest::newRow("blanks around") << QStringLiteral("  2.5\t") << true << 2.5;
        QTest::newRow("point and fraction") << QStringLiteral(".5") << true << 0.5;
        QTest::newRow("trailing point") << QStringLiteral("5.") << true << 5.0;
        // 0.5 times 10 to the power 1 is 5, so signs are accepted on both the number and the
        // exponent.
        QTest::newRow("signs and exponent") << QStringLiteral("+.5e+1") << true << 5.0;
        QTest::newRow("negative exponent") << QStringLiteral("-1E-2") << true << -0.01;
        QTest::newRow("nearest double") << QStringLiteral("0.796653") << true << 0.796653;
        // 1e400 is beyond the largest double, about 1.8e308. It still counts as valid, so a caller
        // that needs a finite number has to test for that itself.
        QTest::newRow("overflow") << QStringLiteral("1e400") << true << inf;
        // The exponent itself is too large for a qint64, yet the result must still be an infinity
        // with the sign of the number.
        QTest::newRow("negative overflow") << QStringLiteral("-12e99999999999999999999") << true << -inf;
        // The value is 1e-404, smaller than the smallest positive double, so it becomes zero and
        // stays valid.
        QTest::newRow("underflow") << QStringLiteral("0.0001e-400") << true << 0.0;
        // Only this spelling, with an optional sign, is covered as accepted; "inf" and "nan" below
        // are refused, so the words are case-sensitive and not abbreviated.
        QTest::newRow("Infinity") << QStringLiteral("Infinity") << true << inf;
        QTest::newRow("-Infinity") << QStringLiteral(" -Infinity ") << true << -inf;
        QTest::newRow("comma") << QStringLiteral("2,5") << false << 0.0;
        QTest::newRow("unit") << QStringLiteral("5 reais") << false << 0.0;
        QTest::newRow("point alone") << QStringLiteral(".") << false << 0.0;
        QTest::newRow("exponent alone") << QStringLiteral("e5") << false << 0.0;
        QTest::newRow("exponent without digits") << QStringLiteral("1e+") << false << 0.0;
        QTest::newRow("lower-case nan") << QStringLiteral("nan") << false << 0.0;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0;
        QTest::newRow("hex float") << QStringLiteral("0x1p3") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
    }

    void decimalNumber() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> parsed = NumberText::decimalNumber(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(*parsed, value);
            // Zero and minus zero compare equal, so the sign bit is checked separately; the
            // underflow row would otherwise also pass with -0.0.
            QCOMPARE(std::signbit(*parsed), std::signbit(value));
        }
    }

    // `value()` throws on an empty optional, so a refused text fails the test as well. isnan is
    // needed because no equality check can match NaN, and it ignores the sign in "-NaN".
    void nanParsesButIsNotFinite() {
        QVERIFY(std::isnan(NumberText::decimalNumber(QStringLiteral("NaN")).value()));
        QVERIFY(std::isnan(NumberText::decimalNumber(QStringLiteral(" -NaN")).value()));
    }
};

// No application object is created, as the parsers are called without an event loop or widgets.
QTEST_APPLESS_MAIN(TstNumberText)
#include "tst_number_text.moc"
