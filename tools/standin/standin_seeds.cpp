#include "standin_seeds.h"

#include <unicode/ucurr.h>
#include <unicode/unistr.h>

namespace standin {

namespace standin_seeds_impl {

struct CurrencySeed {
    // Three ASCII letters: englishName widens them one by one and reads no more than three.
    const char* code;
    // UTF-8, and not unique: "kr" stands in the DKK, NOK, SEK and ISK rows and "C$" in both CAD
    // and NIO, so only the code tells rows apart.
    const char* sign;
    double basePrice; // one unit in CNY, indicative
};

// Prices are relative to the CNY row, which must stay 1. Dividing two rows gives a cross rate: USD
// 7.2 over HKD 0.92307692 is about 7.8 HKD for one dollar. The order here is the order of the list
// that seedCurrencies returns.
const CurrencySeed kCurrencies[] = {
    {"USD", "$", 7.2},
    {"AUD", "A$", 4.7368421},
    {"BRL", "R$", 1.44},
    {"CAD", "C$", 5.2941176},
    {"CHF", "Fr", 8.1818182},
    {"CLP", "CLP$", 0.0076595745},
    {"CNY", "¥", 1},
    {"CZK", "Kč", 0.31304348},
    {"DKK", "kr", 1.0434783},
    {"EUR", "€", 7.826087},
    {"GBP", "£", 9.1139241},
    {"HKD", "HK$", 0.92307692},
    {"MOP", "MOP$", 0.89440994},
    {"HUF", "Ft", 0.02},
    {"IDR", "Rp", 0.00045859873},
    {"ILS", "₪", 1.9459459},
    {"INR", "₹", 0.086746988},
    {"JPY", "J¥", 0.048},
    {"KRW", "₩", 0.0054135338},
    {"MXN", "Mex$", 0.42352941},
    {"MYR", "RM", 1.5319149},
    {"NOK", "kr", 0.67924528},
    {"NZD", "NZ$", 4.3902439},
    {"PHP", "₱", 0.12857143},
    {"PKR", "₨", 0.025714286},
    {"PLN", "zł", 1.8},
    {"RUB", "₽", 0.07826087},
    {"SEK", "kr", 0.69230769},
    {"SGD", "S$", 5.3731343},
    {"THB", "฿", 0.2028169},
    {"TRY", "₺", 0.225},
    {"TWD", "NT$", 0.22857143},
    {"ZAR", "R", 0.38502674},
    {"AED", "د.إ", 1.9618529},
    {"BGN", "лв", 4},
    {"HRK", "kn", 1.0434783},
    {"MUR", "₨", 0.16},
    {"RON", "L", 1.5652174},
    {"ISK", "kr", 0.052173913},
    {"NGN", "₦", 0.0048},
    {"COP", "COP$", 0.0018461538},
    {"ARS", "ARS$", 0.0084705882},
    {"PEN", "S/", 1.9459459},
    {"VND", "₫", 0.00029387755},
    {"UAH", "₴", 0.18947368},
    {"BOB", "Bs.", 1.0434783},
    {"ALL", "L", 0.075789474},
    {"AMD", "֏", 0.018},
    {"AZN", "₼", 4.2352941},
    {"BAM", "KM", 4},
    {"BDT", "৳", 0.065454545},
    {"BHD", ".د.ب", 19.148936},
    {"BMD", "BD$", 7.2},
    {"BYN", "Br", 2.2018349},
    {"CRC", "₡", 0.013980583},
    {"CUP", "$MN", 0.3},
    {"DOP", "RD$", 0.12413793},
    {"DZD", "د.ج", 0.053731343},
    {"EGP", "E£", 0.15},
    {"GEL", "₾", 2.6666667},
    {"GHS", "₵", 0.55384615},
    {"GTQ", "Q", 0.92307692},
    {"HNL", "L", 0.29149798},
    {"IQD", "ع.د", 0.0054961832},
    {"IRR", "﷼", 0.00017142857},
    {"JMD", "J$", 0.046451613},
    {"JOD", "د.ا", 10.155148},
    {"KES", "Sh", 0.055384615},
    {"KGS", "с", 0.080898876},
    {"KHR", "៛", 0.0017560976},
    {"KWD", "د.ك", 23.452769},
    {"KZT", "₸", 0.016},
    {"LBP", "ل.ل", 8.0446927e-05},
    {"LKR", "Rs", 0.024},
    {"MAD", "د.م.", 0.72},
    {"MDL", "L", 0.40677966},
    {"MKD", "ден", 0.12720848},
    {"MMK", "Ks", 0.0034285714},
    {"MNT", "₮", 0.0021176471},
    {"NAD", "N$", 0.38502674},
    {"NIO", "C$", 0.19565217},
    {"NPR", "N₨", 0.054135338},
    {"OMR", "ر.ع.", 18.701299},
    {"PAB", "B/.", 7.2},
    {"QAR", "ر.ق", 1.978022},
    {"RSD", "дин.", 0.066666667},
    {"SAR", "ر.س", 1.92},
    {"SSP", "SS£", 0.0055384615},
    {"TND", "د.ت", 2.3225806},
    {"TTD", "TT$", 1.0588235},
    {"UGX", "Sh", 0.0018947368},
    {"UYU", "$U", 0.18461538},
    {"UZS", "so'm", 0.00057142857},
    {"VES", "Bs.", 0.2},
    {"AFN", "؋", 0.10140845},
    {"AOA", "Kz", 0.0086746988},
    {"BBD", "Bds$", 3.6},
    {"BIF", "FBu", 0.0025174825},
    {"BND", "B$", 5.3731343},
    {"BSD", "B$", 7.2},
    {"BTN", "Nu.", 0.086746988},
    {"BWP", "P", 0.52941176},
    {"CDF", "FC", 0.0025714286},
    {"CVE", "Esc", 0.071287129},
    {"DJF", "Fdj", 0.040449438},
    {"ERN", "Nfk", 0.48},
    {"ETB", "Br", 0.12631579},
    {"BZD", "BZ$", 3.6},
    {"FJD", "FJ$", 3.2},
    {"GMD", "D", 0.10588235},
    {"PGK", "PGK", 1.8947368},
    {"GYD", "G$", 0.034449761},
    {"HTG", "G", 0.054545455},
    {"KMF", "Com.F.", 0.015929204},
    {"KYD", "CI$", 8.6746988},
    {"LAK", "₭", 0.00034285714},
    {"LRD", "L$", 0.037305699},
    {"LSL", "M", 0.38502674},
    {"LYD", "LD", 1.5},
    {"MRU", "UM", 0.18},
    {"MVR", "Rf", 0.46753247},
    {"MWK", "MWK", 0.0041618497},
    {"MZN", "MT", 0.11267606},
    {"PYG", "₲", 0.00098630137},
    {"RWF", "FRw", 0.0055384615},
    {"SBD", "SI$", 0.84705882},
    {"SDG", "£SD", 0.012},
    {"SLE", "Le", 0.32},
    {"SLL", "Le", 0.00032},
    {"SOS", "Sh.So.", 0.012609457},
    {"SRD", "SRD", 0.20571429},
    {"SYP", "£S", 0.00055384615},
    {"SZL", "L", 0.38502674},
    {"TMT", "T", 2.0571429},
    {"TOP", "T$", 3.0508475},
    {"TVD", "TV$", 4.7368421},
    {"VUV", "VT", 0.060504202},
    {"TZS", "Tsh", 0.0028235294},
    {"WST", "WS$", 2.6181818},
    {"YER", "YRL", 0.0288},
    {"ZMW", "K", 0.27692308},
    {"ZWD", "Z$", 0.019889503},
    {"ZWL", "Z$", 0.022360248},
};

std::string englishName(const char* code) {
    // Room for three letters and the closing zero ICU needs; the loop never writes the fourth
    // unit.
    UChar ucode[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3 && code[i]; ++i)
        ucode[i] = static_cast<UChar>(code[i]);
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoice = false;
    int32_t len = 0;
    // The returned text belongs to ICU and must not be freed; its length comes back in len,
    // counted in UTF-16 units, not bytes.
    const UChar* name = ucurr_getName(ucode, "en", UCURR_LONG_NAME, &isChoice, &len, &status);
    // U_FAILURE is false for ICU's warnings, such as a fallback to another locale's data, so those
    // still give a name. On a real error the code itself serves as the name.
    if (U_FAILURE(status) || !name) return code;
    std::string out;
    icu::UnicodeString(name, len).toUTF8String(out);
    return out;
}

// Decides the "iscommon" flag alone; it does not move the six currencies forward in the list.
bool isCommon(const std::string& code) {
    return code == "CNY" || code == "USD" || code == "EUR" || code == "JPY" || code == "HKD" || code == "GBP";
}

// One selectable row. The name is written twice, at the top and inside "type", so a change to the
// shape has to keep both. The callers below pass an stype whose tens digit is the type, as in 2
// with 21 and 22.
Json assetType(const char* name, const char* icon, int type, int stype, const char* color) {
    return Json{{"name", name},
                {"type", Json{{"icon", icon}, {"name", name}, {"type", type}, {"stype", stype}, {"c", color}}}};
}

// A heading row: its null "type" is what sets it apart from the rows of assetType, which carry an
// object there.
Json header(const char* name) { return Json{{"name", name}, {"type", nullptr}}; }

} // namespace standin_seeds_impl

Json seedCurrencies() {
    using namespace standin_seeds_impl;
    // Started as an array on purpose: a default Json is null, and would be written as null rather
    // than [] if nothing were added.
    Json list = Json::array();
    for (const CurrencySeed& c : kCurrencies) {
        // A braced list of pairs that each begin with a string becomes a JSON object. "pricetime"
        // is the same constant in all rows, so the list does not change from run to run.
        list.push_back(Json{{"symbol", c.code},
                            {"name", englishName(c.code)},
                            {"sign", c.sign},
                            {"iscommon", isCommon(c.code) ? 1 : 0},
                            {"type", 1},
                            {"baseprice", c.basePrice},
                            {"pricetime", 1735689600},
                            {"logo", nullptr}});
    }
    return list;
}

// Gives 15 rows: four headings and eleven types. The flag picks the names only; icons, numbers and
// colours are the same in both languages.
Json seedAssetTypes(bool zh) {
    using namespace standin_seeds_impl;
    Json list = Json::array();
    list.push_back(header(zh ? "资金" : "Cash"));
    list.push_back(assetType(zh ? "现金" : "Cash", "asset_cash.png", 1, 11, "FF9800"));
    list.push_back(assetType(zh ? "储蓄卡" : "Debit Card", "asset_bank.png", 1, 12, "2196F3"));
    list.push_back(assetType(zh ? "支付宝" : "Alipay", "asset_alipay.png", 1, 13, "1677FF"));
    list.push_back(assetType(zh ? "微信" : "WeChat", "asset_wechat.png", 1, 14, "07C160"));
    // The heading and its first entry share a name here, so a reader has to look at "type", not at
    // the name, to tell them apart.
    list.push_back(header(zh ? "信用卡" : "Credit Card"));
    list.push_back(assetType(zh ? "信用卡" : "Credit Card", "asset_credit.png", 2, 21, "E91E63"));
    list.push_back(assetType(zh ? "花呗" : "Huabei", "asset_huabei.png", 2, 22, "1677FF"));
    list.push_back(header(zh ? "充值" : "Recharge"));
    list.push_back(assetType(zh ? "公交卡" : "Transit Card", "asset_transit.png", 3, 31, "4CAF50"));
    list.push_back(assetType(zh ? "会员卡" : "Membership Card", "asset_member.png", 3, 32, "9C27B0"));
    list.push_back(header(zh ? "投资" : "Investment"));
    list.push_back(assetType(zh ? "股票" : "Stocks", "asset_stock.png", 4, 41, "F44336"));
    list.push_back(assetType(zh ? "基金" : "Funds", "asset_fund.png", 4, 42, "FF5722"));
    list.push_back(assetType(zh ? "数字货币" : "Crypto", "asset_coin.png", 4, 46, "FFC107"));
    return list;
}

Json seedBanks() {
    using namespace standin_seeds_impl;
    // Local to this function: plain pointers to literals, with two further names for the same bank
    // or coin beside the main one.
    struct B {
        const char* name;
        const char* name2;
        const char* name3;
        const char* icon;
        const char* color;
        // "coin" for the three coins and an empty string for banks; never null, so it is written
        // as a string in each row.
        const char* type;
    };
    static const B banks[] = {
        {"中国工商银行", "ICBC", "gongshang", "bank_icbc.png", "C7000B", ""},
        {"中国建设银行", "CCB", "jianshe", "bank_ccb.png", "0066B3", ""},
        {"中国农业银行", "ABC", "nongye", "bank_abc.png", "009A61", ""},
        {"中国银行", "BOC", "zhongguo", "bank_boc.png", "B81C22", ""},
        {"招商银行", "CMB", "zhaoshang", "bank_cmb.png", "D7000F", ""},
        {"交通银行", "BOCOM", "jiaotong", "bank_bocom.png", "1D2088", ""},
        {"HSBC", "汇丰银行", "huifeng", "bank_hsbc.png", "DB0011", ""},
        {"Bitcoin", "BTC", "比特币", "coin_btc.png", "F7931A", "coin"},
        {"Ethereum", "ETH", "以太坊", "coin_eth.png", "627EEA", "coin"},
        {"Tether", "USDT", "泰达币", "coin_usdt.png", "26A17B", "coin"},
    };
    Json list = Json::array();
    for (const B& b : banks) {
        list.push_back(Json{{"icon", b.icon},
                            {"name", b.name},
                            {"c", b.color},
                            {"name2", b.name2},
                            {"name3", b.name3},
                            {"type", b.type}});
    }
    return list;
}

// The flag chooses between the two group titles only; the names of the icons are the same for both
// values.
Json seedCategoryIcons(bool zh) {
    using namespace standin_seeds_impl;
    struct G {
        const char* en;
        const char* zh;
        // The order inside the vector is the order of the rows under the group's heading.
        std::vector<std::pair<const char*, const char*>> icons; // name, icon
    };
    // Static, so the vectors are built on the first call and reused; C++ makes that first
    // construction safe across threads. The table yields 19 rows: four headings and fifteen icons.
    static const G groups[] = {
        {"Food",
         "餐饮",
         {{"Meals", "cateic_yinshi.png"},
          {"Breakfast", "ic_cate2_zaocan.png"},
          {"Lunch", "ic_cate2_wucan.png"},
          {"Dinner", "ic_cate2_wancan.png"}}},
        {"Traffic",
         "交通",
         {{"Subway", "ic_cate2_ditie2.png"},
          {"Bus", "ic_cate2_gongjiao.png"},
          {"Taxi", "ic_cate2_dache.png"},
          {"Transit", "cateic_jiaotong.png"}}},
        {"Life",
         "生活",
         {{"Shopping", "cateic_gouwu.png"},
          {"Travel", "cateic_lvxing.png"},
          {"Phone", "cate_phone.png"},
          {"Other", "cateic_other.png"}}},
        {"Money",
         "理财",
         {{"Salary", "cateic_gongzi.png"}, {"Bonus", "cateic_jiangjin.png"}, {"Investment", "cateic_licai.png"}}},
    };
    Json list = Json::array();
    for (const G& g : groups) {
        // Heading row: "group" holds the title and "name" is null. The icon rows below are the
        // reverse, with an empty "group" and a name, so they depend on their place after the
        // heading.
        list.push_back(Json{{"group", zh ? g.zh : g.en}, {"name", nullptr}, {"icon", ""}});
        for (const auto& [name, icon] : g.icons)
            list.push_back(Json{{"group", ""}, {"name", name}, {"icon", icon}});
    }
    return list;
}

Json seedImportPlatforms() {
    using namespace standin_seeds_impl;
    // Json::array states that an array of objects is meant instead of leaving it to how the nested
    // braces are read. The ids are neither positions nor sorted, so a new row needs its own
    // distinct number.
    return Json::array({Json{{"name", "Alipay"}, {"icon", "import_alipay.svg"}, {"id", 66}},
                        Json{{"name", "WeChat"}, {"icon", "import_wechat.svg"}, {"id", 102}},
                        Json{{"name", "Zelvo CSV"}, {"icon", "import_zelvo.svg"}, {"id", 1}}});
}

} // namespace standin
