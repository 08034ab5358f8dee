/*
 * Puts together in memory the bytes of data files with set contents; nothing here touches the
 * disk. The .FIX and .SYN functions give a header alone, for records to be appended, while the
 * control and blank functions take the records and put them after their own header lines. Slit
 * widths and wavelengths agree between the .FIX, control and blank headers, so a change has to be
 * made in both places.
 */
#pragma once
// Run data files written out by hand, line by line as the run writes them,
// for the tests that read them back.
#include <QByteArray>
#include <QString>

namespace kobrix::test {

// .FIX header of fixed_cuvette.mth (3 colours, cuvette, DOS/Windows).
inline QByteArray FixHeader(const QString& fix, const QString& method)
{
    // Nineteen lines; the ex/em rows and the colour row hold three values each, to agree with the
    // 3 wavelengths stated.
    return "Data File\t" + fix.toUtf8() + "\r\n" +
           "Method name\t" + method.toUtf8() + "\r\n" +
           "Number of Wavelengths\t3\r\n"
           "Number of Pures\t3\r\n"
           "Analyst\tJS\r\n"
           "Cutoff Filter\t2\r\n"
           "PMT Voltage\t820\r\n"
           "Sample Identification\tPlasma batch 7\r\n"
           "Amount of solvent\t2\r\n"
           "Scan speed\t 480\r\n"
           "Read time (Samples)\t 1\r\n"
           "Read time (Pures)\t 10\r\n"
           "Delivery method\tCuvette\r\n"
           "Initial Date/Time\t05-02-2001\t09:15:00\r\n"
           "ex sl\t5\t2.5\t10\r\n"
           "em sl\t5\t7.5\t20\r\n"
           "ex wl\t488\t397.5\t340\r\n"
           "em wl\t520\t450\t380.5\r\n"
           "Color\tGreen\tTissue\tTissue\tComment\r\n";
}

// .SYN header of a synchronous scan (17 lines); `eol` as the method says.
inline QByteArray SynHeader(const QString& syn, const QString& method, const QByteArray& eol)
{
    QByteArray text = "Data File\t" + syn.toUtf8() + "\n" + "Method name\t" + method.toUtf8() + "\n" +
                      "Number of Pures\t2\n"
                      "Analyst\tJS\n"
                      "Cutoff Filter\t7\n"
                      "PMT Voltage\t-1\n"
                      "Sample Identification\t\n"
                      "Amount of solvent\t1.5\n"
                      "Scan speed\t-240\n"
                      "Scan lower limit\t 360\n"
                      "Scan upper limit\t 700\n"
                      "Scan offset\t 15\n"
                      "Scan data interval\t .5\n"
                      "Excitation slit width\t 4\n"
                      "Emission slit width\t 4\n"
                      "Delivery method\tCuvette\n"
                      "Initial Date/Time\t05-02-2001\t09:15:00\n";
    // Done in one pass: with CR LF as `eol`, the LF just put in is not replaced again.
    text.replace("\n", eol);
    return text;
}

inline QByteArray CtlFile(const QString& ctl, const QByteArray& lines)
{
    return "CONTROL FILE: " + ctl.toUtf8() + "\r\n" + "exwl/exsl\t488/5\t397.5/2.5\t340/10\r\n" +
           "emwl/emsl\t520/5\t450/7.5\t380.5/20\tDate\tTime\tComment\r\n" + lines;
}

inline QByteArray BlkFile(const QString& blk, const QByteArray& lines)
{
    QByteArray text = CtlFile(blk, lines);
    // Replaces the words wherever they stand, so neither path nor records may hold them.
    text.replace("CONTROL FILE: ", "BLANK FILE: ");
    return text;
}

// Fixed records S<from>..S<to> of 3 colours.
inline QByteArray Samples(char letter, int from, int to)
{
    QByteArray out;
    // Both ends count: 3 to 4 gives two records, and `from` above `to` gives none. Only the number
    // differs between records.
    for (int i = from; i <= to; ++i)
        out += letter + QByteArray::number(i) + "\t0.512\t1.250\t0.033\r\n";
    return out;
}

// The date changes after the second record, and only C11 has a comment field after the time.
inline const QByteArray kFourControls = "C3\t 10 \t 1 \t 5 \t05-02-2001\t09:20:00\r\n"
                                 "C7\t 12 \t 2 \t 5 \t05-02-2001\t10:20:00\r\n"
                                 "C11\t 8 \t 3 \t 5 \t05-03-2001\t09:20:00\tnew lot\r\n"
                                 "C15\t 11 \t 4 \t 5 \t05-03-2001\t10:20:00\r\n";

}  // namespace kobrix::test
