// Loading the session parameters: which service operations a selector set
// asks for, the rules for absent parameters, the conversions and messages.
#include "lookup/UnitQuernClass.h"
#include "support/RecordingDataService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace HalvaneMIS_TLB;

namespace {

using Pairs = QList<std::pair<QString, QString>>;

// Builds a system-parameter packet with f_Csmc holding the name and f_csz holding the value, one
// row per pair in the given order. Duplicate names stay as separate rows, which lets a test offer
// both DWLX and dwlx.
QVariant parameterTable(const Pairs &pairs)
{
    QList<QVariantList> rows;
    for (const auto &[key, value] : pairs)
        rows.append({key, value});
    return DataPacket::make({FieldDef{"f_Csmc", FieldType::Text, 40}, FieldDef{"f_csz", FieldType::Text, 255}}, rows);
}

class SessionParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages the class would display go into `messages` instead, so a test can assert that
        // nothing was shown.
        quern = std::make_unique<TQuernClass>(&service, nullptr,
                                              [this](QMessageBox::Icon, const QString &, const QString &text) {
                                                  messages << text;
                                              });
        service.clear();
        // This code is what GetOperatorInfo receives, after the leading 1 seen in the recorded
        // arguments.
        params.OperatorCode = "0001";
    }
    void withParameters(const Pairs &pairs)
    {
        // Queues one scripted GetSystemParameters answer. The fields are the success flag, the
        // packet, and whether the call raises, as the failure tests use them.
        service.queue(DISPID_GetSystemParameters, {true, parameterTable(pairs), false});
    }
    bool load(const SessionParamSet &which) { return quern->LoadSessionParams(params, which, error); }
    // Lists the dispatch ids in call order, so tests can compare the exact sequence of operations.
    QList<std::int32_t> calledOperations() const
    {
        QList<std::int32_t> ids;
        for (const auto &c : service.calls())
            ids << c.dispId;
        return ids;
    }

    RecordingDataService service;
    std::unique_ptr<TQuernClass> quern;
    QStringList messages;
    SessionParams params;
    QString error;
};

} // namespace

// Even with no selectors, DatabaseType is filled with SQLSERVER, and it needs no service call.
TEST_F(SessionParamsTest, EmptySetFillsOnlyTheDialectWithoutCallingTheService)
{
    ASSERT_TRUE(load({}));
    EXPECT_EQ(params.DatabaseType, "SQLSERVER");
    EXPECT_TRUE(service.calls().isEmpty());
}

TEST_F(SessionParamsTest, SessionValuesWithoutSystemParameters)
{
    // From this service date, the year-month becomes 200507 and the date becomes 20050706.
    service.date = "20050706 10:11:12";
    // Selectors 1, 3 and 4 call only year-month, date and operator info, in that order. The system
    // parameters are never read, so dwlx stays empty.
    ASSERT_TRUE(load({1, 3, 4})) << error.toStdString();
    EXPECT_EQ(calledOperations(), (QList<std::int32_t>{DISPID_GetCurrentYearMonth, DISPID_GetCurrentDate,
                                                       DISPID_GetOperatorInfo}));
    EXPECT_EQ(params.CurrentYearMonth, "200507");
    EXPECT_EQ(params.CurrentDate, "20050706");
    EXPECT_EQ(params.OperatorName, "管理员");
    EXPECT_EQ(service.callsOf(DISPID_GetOperatorInfo).first().args, (QVariantList{1, "0001"}));
    EXPECT_TRUE(params.dwlx.isEmpty());
}

TEST_F(SessionParamsTest, EmptyOperatorCodeLeavesTheNameAlone)
{
    // An empty operator code skips the lookup entirely, and any name already present is kept.
    params.OperatorCode.clear();
    params.OperatorName = "earlier";
    ASSERT_TRUE(load({4}));
    EXPECT_EQ(params.OperatorName, "earlier");
    EXPECT_TRUE(service.callsOf(DISPID_GetOperatorInfo).isEmpty());
}

TEST_F(SessionParamsTest, AnyOtherSelectorReadsTheSystemParametersAndNeedsTheUnitType)
{
    // Each of these selectors reads the system parameters exactly once. With only qyny in the
    // table, the missing unit type is what fails, even for selector 0.
    for (int selector : {2, 12, 23, 86, 0}) {
        // Clears the recording so the per-selector count starts at zero.
        service.clear();
        withParameters({{"qyny", "200501"}});
        EXPECT_FALSE(load({1, selector})) << selector;
        EXPECT_EQ(error, "没有可利用的单位类型！") << selector;
        EXPECT_EQ(service.callsOf(DISPID_GetSystemParameters).size(), 1) << selector;
    }
    // Selector 12 alone brings the unit type, matched without regard to case.
    withParameters({{"DWLX", "00"}, {"dwlx", "01"}});
    ASSERT_TRUE(load({12}));
    EXPECT_EQ(params.dwlx, "00");
}

TEST_F(SessionParamsTest, ServiceFailuresGiveTheirMessagesAndKeepEarlierFields)
{
    struct Case {
        std::int32_t failing;
        const char *message;
    } cases[] = {
        {DISPID_GetCurrentDateTime, "取得当前日期时间时出错！"},
        {DISPID_GetCurrentDate, "取得当前日期时出错！"},
        {DISPID_GetOperatorInfo, "取得制单人名称时出错！！"},
        {DISPID_GetSystemParameters, "取得系统参数时出错！"},
    };
    // Each case scripts a failure for a single operation. The year-month is read before any of
    // them, so it survives every failure.
    for (const Case &c : cases) {
        params = SessionParams();
        params.OperatorCode = "0001";
        service.queue(c.failing, {false, QVariant(), false});
        EXPECT_FALSE(load({1, 2, 3, 4, 12}));
        EXPECT_EQ(error, QString::fromUtf8(c.message));
        EXPECT_EQ(params.CurrentYearMonth, "200507") << "filled before the failure";
    }
    // Failing the year-month itself is tested apart, because the loop relies on it succeeding.
    service.queue(DISPID_GetCurrentYearMonth, {false, QVariant(), false});
    EXPECT_FALSE(load({1}));
    EXPECT_EQ(error, "取得当前年月时出错！");
}

TEST_F(SessionParamsTest, ARaisingServiceEndsTheCallWithItsMessage)
{
    // The third flag makes the call raise. LoadSessionParams returns false with the raised text in
    // `error` and shows nothing through the callback.
    service.queue(DISPID_GetSystemParameters, {true, QVariant(), true});
    EXPECT_FALSE(load({12}));
    EXPECT_EQ(error, "scripted failure");
    EXPECT_TRUE(messages.isEmpty()) << "the service shows nothing itself";
}

// Each case: the selector set, the parameters present (dwlx "00" unless
// given), and the outcome: an error text, or a check of the fields.
TEST_F(SessionParamsTest, ParameterRules)
{
    struct Case {
        const char *name;
        SessionParamSet which;
        Pairs parameters;
        // A null error marks a case expected to succeed, and only then does the check run.
        const char *error; // nullptr: the call succeeds
        std::function<void(const SessionParams &)> check;
    };
    // The numeric rules are worked here. sljd 3 becomes the mask "0.000", while 0 or -2 become
    // "0.". ysqr 2 becomes "0", and 1 stays "1". Unit types 01 and 11 need dybm, but 00 does not.
    // sphsfs defaults to 1 at 00 but is required elsewhere.
    const QList<Case> cases = {
        {"dybm absent at the head office", {13}, {{"dwlx", "00"}}, nullptr,
         [](const SessionParams &p) { EXPECT_EQ(p.dybm, ""); }},
        {"dybm absent at a chain store", {13}, {{"dwlx", "01"}}, "没有可利用的连锁编码及前台销售柜组编码！", {}},
        {"dybm absent at a counter group", {13}, {{"dwlx", "11"}}, "没有可利用的连锁编码及前台销售柜组编码！", {}},
        {"dybm present", {13}, {{"dwlx", "01"}, {"dybm", "C01"}}, nullptr,
         [](const SessionParams &p) { EXPECT_EQ(p.dybm, "C01"); }},
        {"sljd 3", {14}, {{"dwlx", "00"}, {"sljd", "3"}}, nullptr,
         [](const SessionParams &p) { EXPECT_EQ(p.sljd, "0.000"); }},
        {"sljd 0", {14}, {{"dwlx", "00"}, {"sljd", "0"}}, nullptr,
         [](const SessionParams &p) { EXPECT_EQ(p.sljd, "0."); }},
        {"sljd negative", {14}, {{"dwlx", "00"}, {"sljd", "-2"}}, nullptr,
         [](const SessionParams &p) { EXPECT_EQ(p.sljd, "0."); }},
        {"sljd absent", {14}, {{"dwlx", "00"}}, "没有可利用的数量精度！", {}},
        {"ysqr 2", {11}, {{"dwlx", "00"}, {"ysqr", "2"}}, nullptr,
         [](const SessionParams &p) { EXPECT_EQ(p.ysqr, "0"); }},
        {"ysqr 1", {11}, {{"dwlx", "00"}, {"ysqr", "1"}}, nullptr,
         [](const SessionParams &p) { EXPECT_EQ(p.ysqr, "1"); }},
        {"psxzsl blank", {75, 76, 77}, {{"dwlx", "00"}, {"psxzsl", "   "}, {"xsxzsl", "250"}}, nullptr,
         [](const SessionParams &p) {
             // A blank psxzsl and an absent jhxzsl both fall back to 100000, while the present
             // xsxzsl converts to 250.
             EXPECT_EQ(p.psxzsl, 100000);
             EXPECT_EQ(p.xsxzsl, 250);
             EXPECT_EQ(p.jhxzsl, 100000);
         }},
        {"spfzflx empty", {73, 81}, {{"dwlx", "00"}, {"spfzflx", ""}, {"hykxc", "7"}}, nullptr,
         [](const SessionParams &p) {
             // An empty spfzflx becomes 0 rather than a conversion error.
             EXPECT_EQ(p.spfzflx, 0);
             EXPECT_EQ(p.hykxc, 7);
         }},
        {"mdzdysj 1 without mdzdyjj", {87}, {{"dwlx", "00"}, {"mdzdysj", "1"}}, nullptr,
         [](const SessionParams &p) {
             // An absent mdzdyjj reads as false.
             EXPECT_TRUE(p.mdzdysj);
             EXPECT_FALSE(p.mdzdyjj);
         }},
        {"mdzdysj 1 with mdzdyjj 1", {87}, {{"dwlx", "00"}, {"mdzdysj", "1"}, {"MdzdyJJ", "1"}}, nullptr,
         [](const SessionParams &p) {
             // MdzdyJJ is matched despite its case.
             EXPECT_TRUE(p.mdzdysj);
             EXPECT_TRUE(p.mdzdyjj);
         }},
        {"mdzdysj 0 with mdzdyjj 1", {87}, {{"dwlx", "00"}, {"mdzdysj", "0"}, {"mdzdyjj", "1"}}, nullptr,
         [](const SessionParams &p) {
             // mdzdyjj counts only when mdzdysj is 1; otherwise both are false.
             EXPECT_FALSE(p.mdzdysj);
             EXPECT_FALSE(p.mdzdyjj);
         }},
        {"non-numeric integer", {25}, {{"dwlx", "00"}, {"dddyhs", "abc"}}, "系统参数dddyhs的值“abc”不是有效的整数！",
         {}},
        {"non-numeric real", {97}, {{"dwlx", "00"}, {"xpdjmrsl", "x1"}}, "系统参数xpdjmrsl的值“x1”不是有效的数值！", {}},
        {"integers and reals convert", {25, 97}, {{"dwlx", "00"}, {"dddyhs", "30"}, {"xpdjmrsl", "2.5"}}, nullptr,
         [](const SessionParams &p) {
             // "30" converts to an integer and "2.5" to a real. The failing cases above show the
             // messages for text that does not convert.
             EXPECT_EQ(p.dddyhs, 30);
             EXPECT_DOUBLE_EQ(p.xpdjmrsl, 2.5);
         }},
        {"booleans are true only for 1", {15, 17, 24}, {{"dwlx", "00"}, {"lskz", "1"}, {"cskz", "true"}, {"zrrkz", "0"}},
         nullptr,
         [](const SessionParams &p) {
             // Only the exact text "1" is true, so "true" and "0" both read as false.
             EXPECT_TRUE(p.lskz);
             EXPECT_FALSE(p.cskz);
             EXPECT_FALSE(p.zrrkz);
         }},
        {"sphsfs absent at the head office", {19}, {{"dwlx", "00"}}, nullptr,
         [](const SessionParams &p) { EXPECT_EQ(p.sphsfs, 1); }},
        {"sphsfs absent elsewhere", {19}, {{"dwlx", "02"}, {"dybm", "x"}}, "没有可利用的商品核算方式！", {}},
        {"defaults of absent parameters",
         {16, 30, 38, 39, 48, 49, 50, 60, 71, 74, 78, 83, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102,
          103, 104, 105, 106, 107, 108},
         {{"dwlx", "00"}},
         nullptr,
         [](const SessionParams &p) {
             // Every selector listed in this case tolerates an absent parameter and fills its
             // documented default instead of failing.
             EXPECT_FALSE(p.jjkz);
             EXPECT_EQ(p.cpzkspyzbkz, "0");
             EXPECT_EQ(p.jzscltjbc, "0");
             EXPECT_EQ(p.jzsclyxjjsxzpzdp, "0");
             EXPECT_EQ(p.psdahsfg, "1");
             EXPECT_EQ(p.ysdahsfg, "1");
             EXPECT_EQ(p.xsdahsfg, "1");
             EXPECT_EQ(p.pslssj, "0");
             EXPECT_TRUE(p.kpyxcfsp);
             EXPECT_EQ(p.djfgfs, "0");
             EXPECT_EQ(p.dddysjj, "0");
             EXPECT_EQ(p.kckz, "1");
             EXPECT_FALSE(p.dchy);
             EXPECT_EQ(p.xstbqyrq, "");
             EXPECT_FALSE(p.ddbrkz);
             EXPECT_EQ(p.ypphqy, "0");
             EXPECT_EQ(p.zmqy, "0");
             EXPECT_EQ(p.djphmrz, "0");
             EXPECT_EQ(p.ypphchsclfs, "0");
             EXPECT_EQ(p.sxcycbft, "0");
             EXPECT_EQ(p.sxqmpkc, "0");
             // An absent xpdjmrsl defaults to 17.0, and an absent psfpbdyhs (checked below)
             // defaults to 25.
             EXPECT_DOUBLE_EQ(p.xpdjmrsl, 17.0);
             EXPECT_EQ(p.zbbm, "");
             EXPECT_FALSE(p.dztqy);
             EXPECT_FALSE(p.ddzxqy);
             EXPECT_EQ(p.psfpbdyhs, 25);
             EXPECT_FALSE(p.jjbkzzxzbjj);
             EXPECT_FALSE(p.fmlspyjzdsy);
             EXPECT_EQ(p.sxpdsyflfs, 0);
             EXPECT_EQ(p.sxpdsyfzfl, 0);
             EXPECT_EQ(p.ddzxyslxsl, "0");
             EXPECT_FALSE(p.ddsczb);
             EXPECT_FALSE(p.pdyxcfsp);
         }},
        // Read in the fixed order, not by selector number: rqssj (37) comes before sh (6).
        {"first failure in reading order", {6, 37}, {{"dwlx", "00"}}, "取得日起始时间时出错！", {}},
        {"qyny first of all", {0, 5}, {{"dwlx", "00"}}, "没有可利用的启用年月！", {}},
    };
    // Each case starts from fresh params and a cleared error, with its own table queued for the
    // single read.
    for (const Case &c : cases) {
        params = SessionParams();
        error.clear();
        withParameters(c.parameters);
        const bool ok = load(c.which);
        if (c.error) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error.toStdString(), std::string(c.error)) << c.name;
        } else {
            EXPECT_TRUE(ok) << c.name << ": " << error.toStdString();
            if (c.check)
                c.check(params);
        }
    }
}

// Every parameter that must be present fails with its own message when absent.
TEST_F(SessionParamsTest, EverySelectorThatRequiresItsParameter)
{
    // Each selector here fails with its own message when its parameter is absent. Selector 37 uses
    // a read-error wording instead of the "not available" one.
    const QList<std::pair<int, const char *>> required = {
        {0, "没有可利用的启用年月！"}, {5, "没有可利用的单位名称！"}, {6, "没有可利用的税号！"},
        {7, "没有可利用的单位地址！"}, {8, "没有可利用的联系电话！"}, {9, "没有可利用的开户行！"},
        {10, "没有可利用的账号！"}, {11, "没有可利用的验收确认！"}, {14, "没有可利用的数量精度！"},
        {15, "没有可利用的连锁控制！"}, {17, "没有可利用的厂商控制！"}, {18, "没有可利用的分割仓库级别！"},
        {20, "没有可利用的进价成本核算方法！"}, {21, "没有可利用的售价成本核算方法！"},
        {22, "没有可利用的成本结转方式！"}, {24, "没有可利用的责任人控制！"}, {25, "没有可利用的订货单打印行数！"},
        {26, "没有可利用的拨入单打印行数！"}, {27, "没有可利用的拨入单号生成方式！"},
        {28, "没有可利用的拨出单打印行数！"}, {29, "没有可利用的拨出单号生成方式！"},
        {31, "没有可利用的调拨单打印行数！"}, {32, "没有可利用的调拨单号生成方式！"},
        {33, "没有可利用的加工单打印行数！"}, {34, "没有可利用的加工单号生成方式！"},
        {35, "没有可利用的上柜（直配）单打印行数！"}, {36, "没有可利用的上柜（直配）单号生成方式！"},
        {37, "取得日起始时间时出错！"}, {40, "没有可利用的退补单打印行数！"}, {41, "没有可利用的退补单号生成方式！"},
        {42, "没有可利用的移库单打印行数！"}, {43, "没有可利用的移库单号生成方式！"},
        {44, "没有可利用的损溢单打印行数！"}, {45, "没有可利用的损溢单号生成方式！"},
        {46, "没有可利用的验收单打印行数！"}, {47, "没有可利用的验收单号生成方式！"},
        {51, "没有可利用的盘点单号生成方式！"}, {52, "没有可利用的盘点单打印行数！"},
        {53, "没有可利用的提货单打印行数！"}, {54, "没有可利用的普通发票打印行数！"},
        {55, "没有可利用的退货出票必须先打印退货清单！"}, {56, "没有可利用的整件打印方式！"},
        {57, "没有可利用的订单验收方式！"}, {58, "没有可利用的调价单打印行数！"}, {59, "没有可利用的结算系统方式！"},
        {61, "没有可利用的核算单位号！"}, {62, "没有可利用的代配仓库编码！"}, {63, "没有可利用的代配价方式！"},
        {64, "没有可利用的退货进价处理方式！"}, {65, "没有可利用的订单验收终止方式！"},
        {66, "没有可利用的订单有效日期启用！"}, {67, "没有可利用的验收方式！"}, {68, "没有可利用的会员卡连锁！"},
        {69, "没有可利用的数据库版本号！"}, {70, "没有可利用的配送验收价生成定价单！"},
        {72, "没有可利用的验收价生成定价单部门！"}, {79, "没有可利用的客户账期启用！"},
        {80, "没有可利用的总客户往来启用！"}, {82, "没有可利用的小数分控制！"}, {84, "没有可利用的会员卡联网模式！"},
        {85, "没有可利用的远程卡前置机！"},
    };
    for (const auto &[selector, message] : required) {
        // Unit type 01 is present, so the unit-type check passes and the selector's own parameter
        // is the first thing missing. One answer is queued per load.
        withParameters({{"dwlx", "01"}});
        EXPECT_FALSE(load({selector})) << selector;
        EXPECT_EQ(error.toStdString(), std::string(message)) << selector;
    }
    // The selectors that fill no field of their own succeed with the unit type alone.
    for (int selector : {12, 23, 86}) {
        withParameters({{"dwlx", "01"}});
        EXPECT_TRUE(load({selector})) << selector;
    }
}

TEST_F(SessionParamsTest, PresentParametersReachTheirFields)
{
    withParameters({{"dwlx", "00"}, {"qyny", "200401"}, {"dwmc", "总部"}, {"rqssj", "06:00"},
                    {"sgdhscfs", "2"}, {"pdbdyhs", "40"}, {"pdbhscfs", "3"}, {"hsdwh", "H1"},
                    {"psysjscdjd", "1"}, {"ddyxrqqy", "5"}});
    // Each present value reaches its field. pdbdyhs "40" becomes the integer 40, psysjscdjd "1"
    // becomes true, and ddyxrqqy "5" becomes 5.
    ASSERT_TRUE(load({0, 5, 36, 37, 51, 52, 61, 66, 70})) << error.toStdString();
    EXPECT_EQ(params.qyny, "200401");
    EXPECT_EQ(params.dwmc, "总部");
    EXPECT_EQ(params.rqssj, "06:00");
    EXPECT_EQ(params.sgdhscfs, "2");
    EXPECT_EQ(params.pdbdyhs, 40);
    EXPECT_EQ(params.pdbhscfs, "3");
    EXPECT_EQ(params.hsdwh, "H1");
    EXPECT_TRUE(params.psysjscdjd);
    EXPECT_EQ(params.ddyxrqqy, 5);
}
