/*
 * Checks the static lookups of DornixVICatalogue, which lead from a register address to a name,
 * from a category and item to an address, and from an address to its size in registers. They come
 * in two parallel sets, one for the data log and one for custom reads, and the same address can
 * differ between the sets in name or size. Fixed rows pin the edges of the register blocks, then
 * one loop walks both sets to prove that their lookups agree with one another. Parameter codes
 * form a separate table, reached through a pointer that is null for an unknown code.
 */
#include "series/dornix_vi/DornixVICatalogue.h"

#include "tests/support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Cat = DornixVICatalogue;

// An empty name means that the address must have no name. QString compares null and empty as
// equal, so either result passes.
struct NameCase {
    int address;
    const char* name;
};

TEST(DornixVICatalogue, DataLogNamesAtFirstRegistersOnly)
{
    // The harmonics of one channel lie in two blocks. Order n up to 31 is at the channel's start
    // plus n - 2, so the 31st of V A is 0x4062 + 29 = 0x407F, and the 32nd goes on at 0x4500. The
    // second block holds 32 orders for each of six channels, so its last register is 0x4500 + 6 *
    // 32 - 1 = 0x45BF.
    const NameCase cases[] = {
        {0x4000, "Frequency"},
        {0x4001, ""},  // second register of the float
        {0x4040, "Load Type"},
        {0x4042, "Dmd Watt Total"},
        {0x4600, "Dmd I A"},
        {0x4058, "Es"},
        {0x463C, "Es_c"},
        {0x463D, ""},
        {0x405A, "THD Volts AN/AB"},
        {0x4060, "THD I C"},
        {0x4083, "THFF V A"},
        {0x412A, "K Factor I C"},
        {0x4062, "Harmonic V A 2nd"},
        {0x406B, "Harmonic V A 11st"},  // the suffix follows the last digit only
        {0x406D, "Harmonic V A 13rd"},
        {0x4072, "Harmonic V A 18th"},
        {0x4075, "Harmonic V A 21st"},
        {0x407F, "Harmonic V A 31st"},
        {0x4500, "Harmonic V A 32nd"},
        {0x4084, "Harmonic V B 2nd"},
        {0x40E9, "Harmonic I B 2nd"},
        {0x45BF, "Harmonic I C 63rd"},
        {0x4294, "Pos. Sequence Ua_R"},
        {0x42A8, "Ph Angle I C (V AB)"},
        {0x4349, "DI 111"},
        {0x434A, ""},
        {0x437F, "DI 324"},
        {0x4381, "AO 211 Raw Value"},
        {0x4397, "AI 322 Value"},
        {0x4398, ""},
        {0x0000, ""},
        {0x3200, ""},  // custom-read only
        {0x7200, ""},
    };
    for (const NameCase& c : cases) {
        // The trace prints the address in decimal: a failure at 0x4001 is reported as 16385.
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Cat::DataLogRegisterName(c.address), QString::fromLatin1(c.name));
    }
}

TEST(DornixVICatalogue, CustomReadNamesCarryTheirValueType)
{
    // The suffix separates registers that would otherwise share a name: Frequency is an integer at
    // 0x3200 and a float at 0x4000, and Ep_imp_Sharp occurs once in each of the CMA, CMI, PMA and
    // PMI blocks.
    const NameCase cases[] = {
        {0x3200, "Frequency (int)"},
        {0x3220, "Load Type (int)"},
        {0x3221, "Dmd Watt Total (int)"},
        {0x3227, ""},
        {0x4000, "Frequency (float)"},
        {0x4001, ""},
        {0x4602, "Dmd I B (float)"},
        {0x4048, "Ep_imp"},
        {0x7200, "Ep_imp_Sharp (CMA)"},
        {0x7230, "Es_Total (CMA)"},
        {0x7300, "Ep_imp_Sharp (CMI)"},
        {0x7232, "Ep_imp_Sharp (PMA)"},
        {0x7336, "Eq_imp_Sharp (PMI)"},
        {0x7362, "Es_Total (PMI)"},
        {0x7363, ""},
        {0x4108, "Even THD I B"},
        {0x4349, "DI 111"},
        {0x434A, ""},
        {0x4062, ""},  // harmonics are data-log only
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Cat::CustomReadRegisterName(c.address), QString::fromLatin1(c.name));
    }
}

// Category and item count from zero. Address 0 stands for "no register".
struct AddressCase {
    int category;
    int item;
    int address;
};

TEST(DornixVICatalogue, AddressesOfCategoryItems)
{
    // Category 0 takes two registers per item, so its last item, 32, is at 0x4000 + 64 = 0x4040.
    // Item 40 does not exist yet still yields 0x4050, while item 29 of category 3 yields 0. A
    // nonzero address is therefore no proof that an item exists; the length of the name list is.
    const AddressCase dataLog[] = {
        {0, 0, 0x4000}, {0, 32, 0x4040}, {0, 40, 0x4050},  // past the end the rule goes on
        {1, 2, 0x4046}, {1, 3, 0x4600}, {2, 9, 0x4620}, {2, 23, 0x463C},
        {3, 7, 0x4061}, {3, 8, 0x4080}, {3, 28, 0x412A}, {3, 29, 0},
        {4, 0, 0x4062}, {4, 29, 0x407F}, {4, 30, 0x4500}, {9, 61, 0x45BF},
        {12, 27, 0x437F}, {14, 7, 0x4397}, {15, 0, 0}, {-1, 0, 0}, {0, -1, 0},
    };
    for (const AddressCase& c : dataLog) {
        SCOPED_TRACE(c.category * 100 + c.item);
        EXPECT_EQ(Cat::DataLogRegisterAddress(c.category, c.item), c.address);
    }
    // Categories 5 and 6 each join two runs of 25 two-register items. Item 24 of category 5 is at
    // 0x7200 + 48 = 0x7230 and item 25 jumps to 0x7300; in category 6 the second run starts at
    // 0x7332, so item 27 is at 0x7336.
    const AddressCase customRead[] = {
        {0, 0, 0x3200}, {1, 1, 0x4002}, {2, 5, 0x3226}, {3, 3, 0x4600}, {3, 4, 0x4602},
        {5, 25, 0x7300}, {6, 27, 0x7336}, {7, 24, 0x4108}, {7, 29, 0}, {12, 7, 0x4397},
        {13, 0, 0},
    };
    for (const AddressCase& c : customRead) {
        SCOPED_TRACE(c.category * 100 + c.item);
        EXPECT_EQ(Cat::CustomReadRegisterAddress(c.category, c.item), c.address);
    }
}

// The lookups of both sets have the same signatures, so function pointers let one loop check
// either. The counts are the expected item numbers in category order.
struct CatalogueShape {
    const char* what;
    int categories;
    QStringList (*names)(int);
    int (*address)(int, int);
    QString (*name)(int);
    int (*size)(int);
    std::vector<int> counts;
};

// Every item's register names it back, no two items share a register, and a two-register
// item's second register names nothing: the list decoding depends on all three.
TEST(DornixVICatalogue, EveryItemNamesItsRegisterBack)
{
    const CatalogueShape shapes[] = {
        {"data log", Cat::DataLogCategoryCount, &Cat::DataLogParameterNames, &Cat::DataLogRegisterAddress,
         &Cat::DataLogRegisterName, &Cat::DataLogRegisterSize,
         {33, 6, 24, 29, 62, 62, 62, 62, 62, 62, 12, 9, 28, 8, 8}},
        {"custom read", Cat::CustomReadCategoryCount, &Cat::CustomReadParameterNames,
         &Cat::CustomReadRegisterAddress, &Cat::CustomReadRegisterName, &Cat::CustomReadRegisterSize,
         {33, 33, 6, 6, 24, 50, 50, 29, 12, 9, 28, 8, 8}},
    };
    for (const CatalogueShape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // A mismatch has to end the test here, because the loop below indexes counts by category
        // and would read past its end.
        ASSERT_EQ(int(shape.counts.size()), shape.categories);
        QSet<int> used;
        for (int category = 0; category < shape.categories; ++category) {
            const QStringList names = shape.names(category);
            EXPECT_EQ(names.size(), shape.counts[category]) << "category " << category;
            for (int item = 0; item < names.size(); ++item) {
                const int address = shape.address(category, item);
                SCOPED_TRACE(names[item].toStdString());
                EXPECT_EQ(shape.name(address), names[item]);
                EXPECT_FALSE(used.contains(address));
                used.insert(address);
                // The size must come from the same set as the address: 0x7200 has size 2 in a
                // custom read but 1 in the data log. Marking the second register as used makes a
                // later item that starts on it fail.
                if (shape.size(address) == 2) {
                    EXPECT_EQ(shape.name(address + 1), QString());
                    used.insert(address + 1);
                }
            }
        }
        EXPECT_TRUE(shape.names(shape.categories).isEmpty());
        EXPECT_TRUE(shape.names(-1).isEmpty());
    }
}

TEST(DornixVICatalogue, RegisterSizes)
{
    // The size follows the address range, not the start of an item: 0x4059, the second half of
    // 0x4058, also reports 2. Addresses past the blocks, such as 0x4399 and 0x7363, report 1, not
    // 0.
    const struct {
        int address;
        int dataLog;
        int customRead;
    } cases[] = {
        {0x4000, 2, 2}, {0x4059, 2, 2}, {0x405A, 1, 1}, {0x4380, 2, 2}, {0x4381, 1, 1},
        {0x4389, 2, 2}, {0x4399, 1, 1}, {0x463D, 2, 2}, {0x463E, 1, 1}, {0x3200, 1, 1},
        {0x7200, 1, 2}, {0x7362, 1, 2}, {0x7363, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Cat::DataLogRegisterSize(c.address), c.dataLog);
        EXPECT_EQ(Cat::CustomReadRegisterSize(c.address), c.customRead);
    }
}

TEST(DornixVICatalogue, CaptionsAndParameterCodes)
{
    EXPECT_EQ(Cat::DataLogCategoryCaption(0), QStringLiteral("Real-Time Metering"));
    EXPECT_EQ(Cat::DataLogCategoryCaption(4), QStringLiteral("Harmonic Volts AN/AB"));
    EXPECT_EQ(Cat::DataLogCategoryCaption(14), QStringLiteral("AO/AI Value"));
    EXPECT_EQ(Cat::DataLogCategoryCaption(15), QString());
    EXPECT_EQ(Cat::CustomReadCategoryCaption(5), QStringLiteral("Current Month TOU"));
    EXPECT_EQ(Cat::CustomReadCategoryCaption(12), QStringLiteral("AO/AI Value"));

    const struct {
        int code;
        const char* name;
        DornixVIConversion conversion;
        const char* fromFirmware;
    } codes[] = {
        {0, "Frequency", DornixVIConversion::Frequency, ""},
        {32, "Load Type", DornixVIConversion::CharCode, ""},
        {40, "THD I Average", DornixVIConversion::Percent2, ""},
        {44, "AI 322", DornixVIConversion::Integer, ""},
        {47, "VA Demand", DornixVIConversion::ApparentPower, ""},
        {48, "Dmd I A", DornixVIConversion::Current, "1.40"},
        {51, "Reverse Phase Sequence", DornixVIConversion::Angle, "3.01"},
        {52, "DI 111", DornixVIConversion::OnOff, "3.01"},
        {58, "DI 211", DornixVIConversion::OnOff, "3.01"},
        {66, "DI 121", DornixVIConversion::OnOff, "3.01"},
        {79, "DI 324", DornixVIConversion::OnOff, "3.01"},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        const DornixVIParameterCode* row = Cat::ParameterCode(c.code);
        // Ends the test on an unknown code, since the next lines dereference the row.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->conversion, c.conversion);
        EXPECT_STREQ(row->fromFirmware, c.fromFirmware);
    }
    // Codes run from 0 to 79; both neighbours of that range must give null.
    EXPECT_EQ(Cat::ParameterCode(80), nullptr);
    EXPECT_EQ(Cat::ParameterCode(-1), nullptr);
}

}  // namespace
