// The MetaStock data folder: what the writer makes, read back by the tests' own reader.
#include "ConvertFixture.h"
#include "MetaStockFixture.h"

#include "MetaStockFolder.h"
#include "Platform.h"

#include <cmath>
#include <cstring>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace pelmora;
using namespace pelmora::metastock;
namespace fs = std::filesystem;

namespace {

const CivilDate march1{2024, 3, 1};

// Appends one value at a time, so zero bytes in the middle stay in the string, where a plain
// literal would end at the first. Values above 127, such as 0x95, become the char of the same
// bits.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out += char(v);
    return out;
}

std::string padded(std::string text, std::size_t size, char pad)
{
    text.resize(size, pad);
    return text;
}

} // namespace

// Writes histories into the folder save with the code under test and reads them back with
// msreader, which has its own decoding. file gives the raw bytes for the checks at fixed offsets,
// since a writer and a reader that shared a mistake would agree with each other.
class MetaStockFolder : public ConvertTest {
protected:
    std::vector<Outcome> write(const std::vector<History>& histories, Merge merge = Merge::Extend)
    {
        WriteOptions options;
        options.merge = merge;
        return writeFolder(save.string(), histories, options);
    }
    msreader::Folder read() const { return msreader::readFolder(save.string()); }
    std::string file(const std::string& name) const { return readFile(savePath(name)); }
};

TEST_F(MetaStockFolder, ANewFolderHoldsEachHistoryAsADailySecurity)
{
    const History ibm = makeHistory("IBM", "International Business Machines", march1, 5, 1);
    const History msft = makeHistory("MSFT", "Microsoft", march1, 3, 2);
    const auto outcomes = write({ibm, msft});
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].result, Outcome::Result::Added);
    EXPECT_EQ(outcomes[0].fileName, "F1.DAT");
    EXPECT_EQ(outcomes[1].fileName, "F2.DAT");

    const msreader::Folder folder = read();
    ASSERT_EQ(folder.securities.size(), 2u);
    const msreader::Security& s = folder.securities[0];
    EXPECT_EQ(s.file, "F1.DAT");
    EXPECT_EQ(s.symbol, "IBM");
    EXPECT_EQ(s.name, "International Business Machines"); // EMASTER's long name
    EXPECT_EQ(s.period, 'D');
    EXPECT_EQ(s.fields, 7);
    EXPECT_EQ(s.firstDate, 20240301);
    EXPECT_EQ(s.lastDate, 20240305);
    EXPECT_EQ(s.days, expectedDays(ibm.days));
    EXPECT_EQ(folder.securities[1].days, expectedDays(msft.days));
    EXPECT_TRUE(folder.emasterOnly.empty());
    EXPECT_EQ(filesIn(save), (std::vector<std::string>{"EMASTER", "F1.DAT", "F2.DAT", "MASTER", "pelmora.lock"}));

    // MASTER's record of IBM, byte for byte.
    const std::string expected = bytesOf({1, 0x65, 0, 28, 7, 0, 0}) + "International Bu" + bytesOf({0, 0}) +
                                 bytesOf({0x68, 0x67, 0x17, 0x95}) + // 1240301, MBF
                                 bytesOf({0x88, 0x67, 0x17, 0x95}) + // 1240305
                                 "D" + bytesOf({0, 0}) + padded("IBM", 14, ' ') + "  " + bytesOf({0});
    // 7 bytes of number and layout, 16 of name, 2 zeros, two dates of 4, 3 for the period, 14 of
    // symbol and 3 at the end make 53. The name field holds 16 characters, so the long name is cut
    // after "International Bu".
    ASSERT_EQ(expected.size(), 53u);
    EXPECT_EQ(folder.records.at("MASTER")[1], expected);
    EXPECT_EQ(folder.records.at("MASTER")[0], bytesOf({2, 0, 2, 0}) + std::string(49, '\0'));

    // EMASTER's: version "66", number, fields and their bits, symbol, the dates as IEEE
    // floats and in full, the whole name.
    const std::string& e = folder.records.at("EMASTER")[1];
    EXPECT_EQ(e.substr(0, 11), bytesOf({'6', '6', 1, 0, 0, 0, 7, 0x7F, 0, ' ', 0}));
    EXPECT_EQ(e.substr(11, 14), padded("IBM", 14, '\0'));
    EXPECT_EQ(e.substr(32, 16), "International Bu");
    EXPECT_EQ(e[60], 'D');
    // The mantissa is the one in MASTER's 68 67 17, but the IEEE exponent is 2 less, 0x93 against
    // 0x95. Its lowest bit falls into the third byte, 0x17 + 0x80 = 0x97, and the rest of it makes
    // 0x49.
    EXPECT_EQ(e.substr(64, 4), bytesOf({0x68, 0x67, 0x97, 0x49}));  // 1240301.0f
    EXPECT_EQ(e.substr(72, 4), bytesOf({0x88, 0x67, 0x97, 0x49}));  // 1240305.0f
    EXPECT_EQ(e.substr(126, 4), bytesOf({0xAD, 0xD7, 0x34, 0x01})); // 20240301
    EXPECT_EQ(e.substr(139, 32), padded("International Business Machines", 32, '\0'));

    // The price file: a header counting the records, then date, open, high, low, close,
    // volume, open interest.
    const std::string prices = file("F1.DAT");
    ASSERT_EQ(prices.size(), 28u * 6);
    // Five days and the header record itself make 6, so the count is also the file's size divided
    // by 28.
    EXPECT_EQ(prices.substr(0, 28), bytesOf({0, 0, 6, 0}) + std::string(24, '\0'));
    EXPECT_EQ(prices.substr(28, 4), bytesOf({0x68, 0x67, 0x17, 0x95}));
}

TEST_F(MetaStockFolder, AddingASecurityLeavesEveryOtherByteAsItWas)
{
    write({makeHistory("IBM", "IBM", march1, 5, 1), makeHistory("MSFT", "Microsoft", march1, 5, 2)});
    const auto before = snapshot(save);
    const History orcl = makeHistory("ORCL", "Oracle", plusDays(march1, 2), 4, 3);
    const auto outcomes = write({orcl});
    EXPECT_EQ(outcomes[0].result, Outcome::Result::Added);
    EXPECT_EQ(outcomes[0].fileName, "F3.DAT");

    const auto after = snapshot(save);
    EXPECT_EQ(after.at("F1.DAT"), before.at("F1.DAT"));
    EXPECT_EQ(after.at("F2.DAT"), before.at("F2.DAT"));
    // Only the counts of the headers, then one more record.
    for (const auto& [name, size] : {std::pair<std::string, std::size_t>{"MASTER", 53}, {"EMASTER", 192}}) {
        // Bytes 0 and 2 of the header go from 2 to 3. The comparison then covers the header and
        // the two old records, 3 * 53 = 159 bytes of MASTER.
        std::string expected = before.at(name);
        expected[0] = 3;
        expected[2] = 3;
        EXPECT_EQ(after.at(name).substr(0, 3 * size), expected) << name;
        EXPECT_EQ(after.at(name).size(), 4 * size) << name;
        // The index from before the run is kept beside it.
        EXPECT_EQ(after.at(name + ".pelmora-backup"), before.at(name)) << name;
    }
    EXPECT_EQ(read().find("ORCL")->days, expectedDays(orcl.days));
}

TEST_F(MetaStockFolder, ASecurityAlreadyThereIsExtendedOrReplaced)
{
    const History old = makeHistory("IBM", "IBM", march1, 10, 1);
    write({old, makeHistory("MSFT", "Microsoft", march1, 10, 2)});
    const std::string msftBefore = file("F2.DAT");
    const std::string oldPrices = file("F1.DAT");
    // Days 8 to 12, other prices; the ticker in another letter case.
    History recent = makeHistory("ibm", "ignored: the name stays", plusDays(march1, 7), 5, 9);
    // Of two for one day the later counts.
    recent.days.insert(recent.days.begin(), DailyPrice{plusDays(march1, 9), 1, 2, 0.5, 1.5, 7});

    // The days are out of order as well: 10 March comes first, then 8 to 12 March. The writer has
    // to put them in order and still let the second 10 March win.
    EXPECT_EQ(write({recent})[0].result, Outcome::Result::Updated);
    msreader::Folder folder = read();
    const msreader::Security* ibm = folder.find("IBM");
    ASSERT_NE(ibm, nullptr);
    // The old history is 1 to 10 March. Its first seven days stay, and 8 to 12 March come from the
    // run, without the extra day put in front: 7 + 5 = 12.
    std::vector<DailyPrice> expected(old.days.begin(), old.days.begin() + 7);
    expected.insert(expected.end(), recent.days.begin() + 1, recent.days.end());
    EXPECT_EQ(ibm->days, expectedDays(expected));
    EXPECT_EQ(ibm->name, "IBM");
    EXPECT_EQ(ibm->firstDate, 20240301);
    EXPECT_EQ(ibm->lastDate, 20240312);
    // The days kept are the same bytes.
    EXPECT_EQ(file("F1.DAT").substr(28, 7 * 28), oldPrices.substr(28, 7 * 28));
    EXPECT_EQ(file("F2.DAT"), msftBefore);

    // Extending keeps the old days after the new ones too.
    const History middle = makeHistory("IBM", "", plusDays(march1, 2), 2, 4);
    write({middle});
    folder = read();
    // 3 and 4 March are replaced within the twelve days, so the count stays 12. Index 2 is 3 March
    // and index 11 is still 12 March.
    EXPECT_EQ(folder.find("IBM")->days.size(), 12u);
    EXPECT_EQ(folder.find("IBM")->days[2], expectedDays(middle.days)[0]);
    EXPECT_EQ(folder.find("IBM")->days[11], expectedDays(recent.days).back());

    // Replacing leaves only the new days.
    write({middle}, Merge::Replace);
    folder = read();
    EXPECT_EQ(folder.find("IBM")->days, expectedDays(middle.days));
    EXPECT_EQ(folder.find("IBM")->firstDate, 20240303);
    EXPECT_EQ(folder.find("IBM")->lastDate, 20240304);
    EXPECT_EQ(folder.securities.size(), 2u);
}

TEST_F(MetaStockFolder, PastTwoHundredAndFiftyFiveSecuritiesXMasterAndMwdFilesTakeOver)
{
    std::vector<History> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(makeHistory("S" + std::to_string(i), "Security number " + std::to_string(i), march1, 3, i % 50));
    const auto outcomes = write(many);
    // History i gets file number i + 1 up to F255.DAT. Number 256 is passed over, so from i = 255
    // on it is i + 2: 255 gives F257.MWD and 299 gives F301.MWD.
    EXPECT_EQ(outcomes[254].fileName, "F255.DAT");
    EXPECT_EQ(outcomes[255].fileName, "F257.MWD");
    EXPECT_EQ(outcomes[299].fileName, "F301.MWD");

    msreader::Folder folder = read();
    ASSERT_EQ(folder.securities.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        const msreader::Security* s = folder.find("S" + std::to_string(i));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->days, expectedDays(many[std::size_t(i)].days)) << i;
        EXPECT_EQ(s->name, "Security number " + std::to_string(i));
    }
    const msreader::Security& mwd = *folder.find("S255");
    EXPECT_EQ(mwd.firstDate, 20240301);
    EXPECT_EQ(mwd.lastDate, 20240303);
    EXPECT_EQ(mwd.fields, 7);
    const std::string& header = folder.records.at("XMASTER")[0];
    // 300 securities less the 255 in MASTER leave 45, given twice. The last two bytes are a
    // number, low byte first: 46 + 1 * 256 = 302, the one after F301.MWD, which the next new
    // security gets below.
    EXPECT_EQ(header.substr(0, 20), bytesOf({0x5D, 0xFE, 'X', 'M', 0, 0, 0, 0, 0, 0, 45, 0, 0, 0, 45, 0, 0, 0, 46, 1}));

    // A later run updates a security on either side and adds more past them.
    const auto before = snapshot(save);
    const History s3 = makeHistory("S3", "", plusDays(march1, 3), 2, 5);
    const History s280 = makeHistory("S280", "", plusDays(march1, 3), 2, 6);
    const History extra = makeHistory("EXTRA", "Extra", march1, 2, 7);
    const auto later = write({s3, s280, extra});
    EXPECT_EQ(later[2].fileName, "F302.MWD");
    folder = read();
    EXPECT_EQ(folder.securities.size(), 301u);
    EXPECT_EQ(folder.find("S3")->days.size(), 5u);
    EXPECT_EQ(folder.find("S280")->days.size(), 5u);
    EXPECT_EQ(folder.find("S280")->lastDate, 20240305);
    const auto after = snapshot(save);
    // S3 lives in F4.DAT (3 + 1) and S280 in F282.MWD (280 + 2). Those two and the index files may
    // change; the other files from before must be the same bytes.
    for (const auto& [name, bytes] : before)
        if (name != "F4.DAT" && name != "F282.MWD" && name.find("MASTER") == std::string::npos) {
            EXPECT_EQ(after.at(name), bytes) << name;
        }
    EXPECT_EQ(after.at("XMASTER.pelmora-backup"), before.at("XMASTER"));
}

TEST_F(MetaStockFolder, AFolderFromAnotherProgramKeepsItsWaysAndBytes)
{
    // Names in small letters (a folder copied from Windows), a serial number in MASTER's
    // header, a vendor text in EMASTER's, a security of five fields (no open, no open
    // interest) charted at start ("*"), and a weekly security of the same symbol.
    const auto masterRecord = [](int number, int fields, const std::string& symbol, char period, char flag) {
        // The fourth byte is the length of a price record, four bytes a field: 20 for the
        // five-field security, 28 for the seven-field one.
        std::string r =
            bytesOf({number, 0x65, 0, 4 * fields, fields, 0, 0}) + padded("Old Name", 16, ' ') + bytesOf({0, 0});
        r += bytesOf({0x68, 0x67, 0x17, 0x95}) + bytesOf({0x68, 0x67, 0x17, 0x95}) + period + bytesOf({0, 0});
        return r + padded(symbol, 14, ' ') + ' ' + flag + '\0';
    };
    const auto emasterRecord = [](int number, int fields, int bits, const std::string& symbol, char period) {
        // What is not set here stays zero. Unlike the writer's own records, these have no "66" in
        // front and no long name at byte 139.
        std::string r(192, '\0');
        r[2] = char(number);
        r[6] = char(fields);
        r[7] = char(bits);
        r[9] = '*';
        r.replace(11, symbol.size(), symbol);
        r.replace(32, 8, "Old Name");
        r[60] = period;
        const float first = 1240301;
        std::memcpy(r.data() + 64, &first, 4);
        std::memcpy(r.data() + 72, &first, 4);
        const std::uint32_t unset = 19000101; // some programs leave the first day in full so
        std::memcpy(r.data() + 126, &unset, 4);
        return r;
    };
    // The header is as long as a record: 4 + 45 + 4 = 53 bytes, with the serial number as its last
    // four.
    std::string master = bytesOf({2, 0, 2, 0}) + std::string(45, '\0') + "SN42";
    master += masterRecord(1, 5, "AAA", 'D', '*') + masterRecord(2, 7, "AAA", 'W', ' ');
    std::string emaster = bytesOf({2, 0, 2}) + std::string(50, '\0') + padded("Vendor data", 139, '\0');
    emaster += emasterRecord(1, 5, 0x1F, "AAA", 'D') + emasterRecord(2, 7, 0x7F, "AAA", 'W');
    // F1: one day in five fields, date, high, low, close, volume: 2, 3, 10, 512.
    std::string f1 = bytesOf({0, 0, 2, 0}) + std::string(16, '\0');
    // The exponent byte less 128 is the power of two, applied to a mantissa from 0.5 up to 1. 0x82
    // with no other bits is 0.5 * 4 = 2, and 0x40 beside it makes 0.75 * 4 = 3; the last two are
    // 0.625 * 16 = 10 and 0.5 * 1024 = 512.
    f1 += bytesOf({0x68, 0x67, 0x17, 0x95}) + bytesOf({0, 0, 0, 0x82}) + bytesOf({0, 0, 0x40, 0x82}) +
          bytesOf({0, 0, 0x20, 0x84}) + bytesOf({0, 0, 0, 0x8A});
    const std::string f2 = bytesOf({0, 0, 1, 0}) + std::string(24, '\0');
    writeFile(savePath("master"), master);
    writeFile(savePath("emaster"), emaster);
    writeFile(savePath("f1.dat"), f1);
    writeFile(savePath("f2.dat"), f2);
    // Read before the run, to show that the reader accepts the folder made by hand. Open and open
    // interest are not in the file and come back as 0.
    EXPECT_EQ(read().find("AAA")->days[0], (msreader::Day{20240301, 0, 2, 3, 10, 512, 0}));

    const History aaa = makeHistory("AAA", "", plusDays(march1, 1), 2, 1);
    const History bbb = makeHistory("BBB", "Bbb Corp", march1, 2, 2);
    const auto outcomes = write({aaa, bbb});
    EXPECT_EQ(outcomes[0].result, Outcome::Result::Updated);
    // Two securities are called AAA, and the days must go to the daily one. The outcome names its
    // file in capitals though it is f1.dat on disk.
    EXPECT_EQ(outcomes[0].fileName, "F1.DAT");
    EXPECT_EQ(outcomes[1].fileName, "F3.DAT");
    EXPECT_EQ(filesIn(save), (std::vector<std::string>{"EMASTER.pelmora-backup", "F3.DAT", "MASTER.pelmora-backup",
                                                       "emaster", "f1.dat", "f2.dat", "master", "pelmora.lock"}));

    const msreader::Folder folder = read();
    const msreader::Security& daily = folder.securities[0];
    ASSERT_EQ(daily.days.size(), 3u);
    EXPECT_EQ(daily.days[0], (msreader::Day{20240301, 0, 2, 3, 10, 512, 0}));
    // The new days in the security's own five fields: no open.
    EXPECT_EQ(daily.days[1], (msreader::Day{20240302, 0, aaa.days[0].high, aaa.days[0].low, aaa.days[0].close,
                                            aaa.days[0].volume, 0}));
    // With five fields a record is 20 bytes, and so is the header. The count goes from 2 to 4: the
    // header, the old day and two new ones.
    EXPECT_EQ(file("f1.dat").substr(0, 20), bytesOf({0, 0, 4, 0}) + std::string(16, '\0'));
    EXPECT_EQ(file("f1.dat").substr(20, 20), f1.substr(20, 20));
    EXPECT_EQ(file("f2.dat"), f2);
    // The headers keep their serial number and vendor text; the records change only in
    // their dates.
    const std::string newMaster = file("master");
    EXPECT_EQ(newMaster.substr(4, 49), master.substr(4, 49));
    EXPECT_EQ(newMaster.substr(53 + 53, 53), master.substr(53 + 53, 53));
    // The record starts at 53 and its two dates lie at offsets 25 to 32. The 25 bytes before them
    // and the 20 from offset 33 are the rest of the 53, the "*" flag included.
    EXPECT_EQ(newMaster.substr(53, 25), master.substr(53, 25));
    EXPECT_EQ(newMaster.substr(53 + 33, 20), master.substr(53 + 33, 20));
    EXPECT_EQ(daily.lastDate, 20240303);
    const std::string newEmaster = file("emaster");
    EXPECT_EQ(newEmaster.substr(3, 189), emaster.substr(3, 189));
    EXPECT_EQ(newEmaster.substr(192 + 192, 192), emaster.substr(192 + 192, 192));
    EXPECT_EQ(newEmaster.substr(192, 64), emaster.substr(192, 64));
}

TEST_F(MetaStockFolder, AnIndexThatCannotBeReadIsRefusedAndLeftAsItIs)
{
    write({makeHistory("IBM", "IBM", march1, 3, 1), makeHistory("MSFT", "Microsoft", march1, 3, 2)});
    const auto good = snapshot(save);
    const std::string master = good.at("MASTER");
    const std::string emaster = good.at("EMASTER");
    std::string twice = master;
    twice[53 + 53] = 1; // F1.DAT named by both records
    std::string noLayout = master;
    noLayout[53 + 3] = 27; // a record length that is not four bytes a field
    // 106 bytes are two whole records of 53, so the size is plausible and the refusal has to come
    // from what the bytes say.
    std::string garbage(106, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i * 37 + 11);
    // Each case starts from the good folder and expects a part of the error text. EMASTER without
    // IBM's record is a count of 1, the rest of the 192-byte header, and the bytes from 384 on,
    // which skips record 1 and keeps MSFT's.
    const struct {
        const char* what;
        std::map<std::string, std::string> files; // replaced, or removed when empty
        const char* message;
    } cases[] = {
        {"MASTER one byte short", {{"MASTER", master.substr(0, master.size() - 1)}}, "MASTER cannot be read"},
        {"MASTER counting three", {{"MASTER", bytesOf({3}) + master.substr(1)}}, "counts 3 securities, but it holds 2"},
        {"MASTER of garbage", {{"MASTER", garbage}}, "MASTER cannot be read"},
        {"a price file named twice", {{"MASTER", twice}}, "F1.DAT is named twice"},
        {"no record layout", {{"MASTER", noLayout}}, "record 1 gives no price record layout"},
        {"EMASTER without IBM's record",
         {{"EMASTER", bytesOf({1}) + emaster.substr(1, 191) + emaster.substr(384)}},
         "holds no record of F1.DAT"},
        {"EMASTER counting three", {{"EMASTER", bytesOf({3}) + emaster.substr(1)}}, "EMASTER cannot be read"},
        {"XMASTER that is not one", {{"XMASTER", std::string(300, 'X')}}, "does not start as XMASTER does"},
        {"no MASTER beside EMASTER", {{"MASTER", ""}}, "has no MASTER beside it"},
        {"price files without an index", {{"MASTER", ""}, {"EMASTER", ""}}, "but no MASTER to name them"},
    };
    for (const auto& c : cases) {
        fs::remove_all(save);
        fs::create_directories(save);
        for (const auto& [name, bytes] : good)
            writeFile(savePath(name), bytes);
        for (const auto& [name, bytes] : c.files) {
            if (bytes.empty())
                fs::remove(save / name);
            else
                writeFile(savePath(name), bytes);
        }
        const auto before = snapshot(save);
        try {
            // One security is new and one is there already, so neither adding nor updating may
            // touch the folder before the index is found unreadable. The whole run throws; no
            // outcome is returned for either.
            write({makeHistory("ORCL", "Oracle", march1, 3, 3), makeHistory("IBM", "", march1, 4, 4)});
            ADD_FAILURE() << c.what << ": written";
        } catch (const FolderError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
        // A backup or a new price file left behind would show here too. The lock file would not,
        // as snapshot leaves it out.
        EXPECT_EQ(snapshot(save), before) << c.what;
    }
}

TEST_F(MetaStockFolder, AHistoryThatCannotBeWrittenFailsAloneAndChangesNothing)
{
    write({makeHistory("IBM", "IBM", march1, 3, 1)});
    const History good = makeHistory("MSFT", "Microsoft", march1, 3, 2);
    const auto withDay = [](DailyPrice day) {
        History h = makeHistory("BAD", "Bad", march1, 2, 5);
        h.days.push_back(day);
        return h;
    };
    // The long symbol has 15 letters, one past the limit. 1e39 is beyond the format's largest
    // value, which is just under 2^127, about 1.7e38.
    const struct {
        History history;
        const char* problem;
    } cases[] = {
        {makeHistory("", "", march1, 2, 1), "1 to 14 characters"},
        {makeHistory("ABCDEFGHIJKLMNO", "", march1, 2, 1), "1 to 14 characters"},
        {makeHistory("BRK B", "", march1, 2, 1), "no blanks"},
        {History{"NODAYS", "", {}}, "no days"},
        {withDay({{2024, 3, 9}, std::nan(""), 1, 1, 1, 1}), "2024-03-09 holds a value MetaStock cannot hold"},
        {withDay({{2024, 3, 9}, 1, 1, 1, 1, 1e39}), "2024-03-09 holds a value"},
        {withDay({{1899, 12, 31}, 1, 1, 1, 1, 1}), "1899-12-31 is before 1900"},
    };
    for (const auto& c : cases) {
        const auto before = snapshot(save);
        const auto outcomes = write({c.history, good});
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_EQ(outcomes[0].result, Outcome::Result::Failed) << c.problem;
        EXPECT_NE(outcomes[0].problem.find(c.problem), std::string::npos) << outcomes[0].problem;
        // The folder is kept across the loop, so MSFT is new in the first case and already there
        // in the later ones. That is why the check is for not Failed instead of one fixed result.
        EXPECT_NE(outcomes[1].result, Outcome::Result::Failed) << c.problem;
        const msreader::Folder folder = read();
        EXPECT_EQ(folder.securities.size(), 2u) << c.problem;
        EXPECT_EQ(folder.find("MSFT")->days, expectedDays(good.days));
    }

    // A price file of the security that cannot be read: that security stays as it is.
    writeFile(savePath("F1.DAT"), file("F1.DAT") + "x");
    const auto before = snapshot(save);
    // With the extra byte F1.DAT has 28 * 4 + 1 = 113 bytes, no whole number of records. Unlike a
    // broken index this does not throw: the outcome of the one security reports it.
    const auto outcomes = write({makeHistory("IBM", "", march1, 5, 1)});
    EXPECT_EQ(outcomes[0].result, Outcome::Result::Failed);
    EXPECT_NE(outcomes[0].problem.find("F1.DAT cannot be read"), std::string::npos) << outcomes[0].problem;
    EXPECT_EQ(snapshot(save), before);
}

TEST_F(MetaStockFolder, WhatTheFormatRoundsIsRounded)
{
    History h{"ROUND", "Rounding", {}};
    h.days.push_back({march1, 12.34, 100.25, 0.1, 1234.5678, 123456789});
    h.days.push_back({plusDays(march1, 1), 1, 1, 1, 1, 16777217});
    write({h});
    const msreader::Folder folder = read();
    const auto& days = folder.find("ROUND")->days;
    // An IEEE single has the same 24-bit mantissa, so the nearest float is the value to expect.
    // 100.25 needs no rounding.
    EXPECT_EQ(days[0].open, double(12.34f));
    EXPECT_EQ(days[0].high, 100.25);
    EXPECT_EQ(days[0].low, double(0.1f));
    EXPECT_EQ(days[0].close, double(1234.5678f));
    // Between 2^26 and 2^27 the values held are 8 apart: 123456792 is 3 away, 123456784 is 5 away.
    EXPECT_EQ(days[0].volume, 123456792);
    // Halfway between 16777216 and 16777218, and the tie goes to the even mantissa.
    EXPECT_EQ(days[1].volume, 16777216);
}

TEST_F(MetaStockFolder, TheFolderIsLockedForTheRun)
{
    // Held by this same process, so the lock has to keep out a second holder within one process,
    // not just another process.
    platform::FileLock other;
    ASSERT_EQ(other.tryLock(savePath("pelmora.lock")), platform::FileLock::Result::Locked);
    try {
        write({makeHistory("IBM", "IBM", march1, 3, 1)});
        ADD_FAILURE() << "written while locked";
    } catch (const FolderError& error) {
        EXPECT_NE(std::string(error.what()).find("in use by another Pelmora run"), std::string::npos) << error.what();
    }
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"pelmora.lock"});
    other.release();
    EXPECT_EQ(write({makeHistory("IBM", "IBM", march1, 3, 1)})[0].result, Outcome::Result::Added);

#ifndef _WIN32
    // A lock whose process has gone is taken over.
    const pid_t child = fork();
    // _exit ends the child without running destructors, so held is not released by its own code
    // but goes with the process. It also keeps the child from running on into the rest of the
    // tests.
    if (child == 0) {
        platform::FileLock held;
        _exit(held.tryLock(savePath("pelmora.lock")) == platform::FileLock::Result::Locked ? 0 : 1);
    }
    int status = 0;
    // Waiting makes sure that the child has ended before the write below; its status 0 shows that
    // it did get the lock.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(write({makeHistory("MSFT", "Microsoft", march1, 3, 2)})[0].result, Outcome::Result::Added);
#endif
}

TEST_F(MetaStockFolder, TheBackupIsTheIndexFromBeforeTheLastRun)
{
    write({makeHistory("IBM", "IBM", march1, 3, 1)});
    EXPECT_FALSE(fs::exists(save / "MASTER.pelmora-backup")); // there was none
    // Several runs, because a backup made once and then kept would pass the first round and fail
    // the second.
    for (int run = 0; run < 3; ++run) {
        const auto before = snapshot(save);
        write({makeHistory("T" + std::to_string(run), "", march1, 3, run)});
        EXPECT_EQ(file("MASTER.pelmora-backup"), before.at("MASTER")) << run;
        EXPECT_EQ(file("EMASTER.pelmora-backup"), before.at("EMASTER")) << run;
    }
    // An XMASTER backup of an earlier folder is not mistaken for this one's.
    writeFile(savePath("XMASTER.pelmora-backup"), "stale");
    // The folder has no XMASTER, so there is nothing to back up under that name, and the run has
    // to remove the old backup, not just leave it alone.
    write({makeHistory("IBM", "", march1, 4, 1)});
    EXPECT_FALSE(fs::exists(save / "XMASTER.pelmora-backup"));
}
