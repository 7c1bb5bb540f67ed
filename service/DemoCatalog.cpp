#include "service/DemoCatalog.h"

namespace {

QStringList words(const char *spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

DemoGoodsGroup group(const char *code, const char *name, const char *brands, const char *products,
                     const char *sizes, const char *unit, const char *packUnit, int packRatio, int low, int high,
                     int shelfLife, bool subCodes = false)
{
    return {QString::fromLatin1(code), QString::fromUtf8(name), words(brands), words(products), words(sizes),
            QString::fromUtf8(unit), QString::fromUtf8(packUnit), packRatio, low, high, shelfLife, subCodes};
}

DemoDepartment department(const char *code, const char *name, const char *type, int level, bool leaf, int days,
                          const char *control, const char *classCode)
{
    return {QString::fromLatin1(code), QString::fromUtf8(name), QString::fromLatin1(type), level, leaf, days,
            QString::fromLatin1(control), QString::fromLatin1(classCode)};
}

QList<DemoPair> pairs(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<DemoPair> result;
    for (const auto &[code, name] : list)
        result.append({QString::fromUtf8(code), QString::fromUtf8(name)});
    return result;
}

} // namespace

const QList<DemoDepartment> &DemoDepartments()
{
    static const QList<DemoDepartment> list{
        department("01", "配送中心", "00", 1, false, 0, "0", ""),
        department("0101", "华东配送中心", "00", 2, true, 0, "0", ""),
        department("0102", "华南配送中心", "00", 2, true, 0, "0", ""),
        department("02", "连锁店", "01", 1, false, 0, "0", ""),
        department("0201", "人民路连锁店", "01", 2, true, 7, "0", "0101"),
        department("0202", "解放路连锁店", "01", 2, true, 7, "0", "0101"),
        department("0203", "中山路连锁店", "01", 2, true, 5, "0", "0102"),
        department("0204", "建设路连锁店", "01", 2, true, 5, "0", "0102"),
        department("0205", "胜利路连锁店", "01", 2, true, 7, "1", "0101"),
        department("03", "便利店", "02", 1, false, 0, "0", ""),
        department("0301", "火车站便利店", "02", 2, true, 3, "0", "0302"),
        department("0302", "大学城便利店", "02", 2, true, 3, "0", "0301"),
        department("0303", "幸福里便利店", "02", 2, true, 3, "0", "0301"),
        department("0304", "滨江便利店", "02", 2, true, 3, "1", "0301"),
        department("04", "卖场", "03", 1, false, 0, "0", ""),
        department("0401", "城东购物广场", "03", 2, true, 2, "0", "0101"),
        department("0402", "城西购物广场", "03", 2, true, 2, "0", "0101"),
        department("05", "加盟店", "04", 1, false, 0, "0", ""),
        department("0501", "东湖加盟店", "04", 2, true, 10, "0", "0201"),
        department("0502", "西山加盟店", "04", 2, true, 10, "0", "0202"),
        department("0503", "南湖加盟店", "04", 2, true, 10, "2", "0202"),
        department("06", "分商场", "10", 1, false, 0, "0", ""),
        department("0601", "百货商场一楼", "10", 2, true, 1, "0", "0102"),
        department("0602", "百货商场二楼", "10", 2, true, 1, "0", "0102"),
        department("07", "柜组", "11", 1, false, 0, "0", ""),
        department("0701", "食品柜", "11", 2, true, 0, "0", ""),
        department("0702", "日化柜", "11", 2, true, 0, "0", ""),
        department("0703", "服装柜", "11", 2, true, 0, "0", ""),
        department("0704", "家电柜", "11", 2, true, 0, "1", ""),
        department("08", "仓库", "12", 1, false, 0, "0", ""),
        department("0801", "总仓库", "12", 2, true, 0, "0", ""),
        department("0802", "冷链仓库", "12", 2, true, 0, "0", ""),
        department("0803", "退货仓库", "12", 2, true, 0, "0", ""),
    };
    return list;
}

const QList<DemoClass> &DemoClasses()
{
    static const QList<DemoClass> list = [] {
        QList<DemoClass> l;
        for (const DemoPair &p : pairs({{"01", "直营门店"}, {"0101", "城区直营店"}, {"0102", "郊县直营店"},
                                        {"02", "加盟门店"}, {"0201", "紧密型加盟店"}, {"0202", "松散型加盟店"},
                                        {"03", "便利网点"}, {"0301", "社区便利店"}, {"0302", "交通枢纽便利店"}}))
            l.append({p.code, p.name});
        return l;
    }();
    return list;
}

const QList<DemoPair> &DemoGoodsCategories()
{
    static const QList<DemoPair> list =
        pairs({{"10", "食品"}, {"20", "日用百货"}, {"30", "服装鞋帽"}, {"40", "家用电器"}, {"50", "生鲜冷冻"}});
    return list;
}

const QList<DemoGoodsGroup> &DemoGoodsGroups()
{
    static const QList<DemoGoodsGroup> list{
        group("1001", "饮料", "康师傅 统一 农夫山泉 娃哈哈 怡宝 可口可乐", "矿泉水 冰红茶 绿茶 橙汁 可乐 苏打水 乌龙茶 酸梅汤",
              "500ml 550ml 1.5L 330ml", "瓶", "箱", 24, 2, 8, 365),
        group("1002", "休闲零食", "旺旺 盼盼 好丽友 三只松鼠 良品铺子 洽洽", "雪饼 薯片 瓜子 坚果礼包 饼干 蛋黄派 牛肉干 果冻",
              "100g 150g 260g 500g", "袋", "箱", 20, 3, 40, 270),
        group("1003", "粮油调味", "金龙鱼 鲁花 福临门 海天 李锦记 太太乐", "大豆油 花生油 大米 面粉 生抽 老抽 蚝油 鸡精",
              "5L 1.8L 5kg 500ml", "桶", "箱", 6, 6, 90, 540),
        group("1004", "乳制品", "伊利 蒙牛 光明 君乐宝 三元 新希望", "纯牛奶 酸奶 早餐奶 奶粉 乳酸菌饮品 奶酪棒",
              "250ml 200g 900g 1L", "盒", "箱", 12, 3, 180, 180),
        group("2001", "洗护用品", "海飞丝 飘柔 舒肤佳 高露洁 云南白药 六神", "洗发水 护发素 沐浴露 牙膏 牙刷 香皂 洗手液 花露水",
              "400ml 750ml 120g 195ml", "瓶", "箱", 12, 5, 70, 1095),
        group("2002", "纸品家清", "维达 清风 心相印 立白 蓝月亮 威露士", "抽纸 卷纸 湿巾 洗衣液 洗洁精 消毒液 洗衣粉 厨房纸",
              "3层100抽 10卷 2kg 500g", "提", "箱", 6, 5, 60, 1095),
        group("2003", "厨房用品", "苏泊尔 爱仕达 双立人 乐扣乐扣 美厨 炊大皇", "炒锅 汤锅 菜刀 砧板 保鲜盒 不锈钢碗 筷子 蒸锅",
              "28cm 24cm 套装 1.2L", "个", "箱", 4, 10, 300, 0),
        group("2004", "文具", "晨光 得力 齐心 真彩 英雄 百乐", "中性笔 笔记本 文件夹 订书机 铅笔 橡皮 胶水 计算器",
              "0.5mm A5 A4 12支装", "支", "盒", 12, 1, 60, 0),
        group("3001", "男装", "海澜之家 七匹狼 雅戈尔 九牧王 利郎 劲霸", "衬衫 T恤 夹克 西裤 牛仔裤 毛衫 羽绒服 休闲裤",
              "170/88A 175/92A 180/96A 均码", "件", "", 1, 60, 900, 0, true),
        group("3002", "女装", "太平鸟 拉夏贝尔 艾格 欧时力 哥弟 秋水伊人", "连衣裙 针织衫 半身裙 风衣 衬衫 阔腿裤 卫衣 大衣",
              "155/80A 160/84A 165/88A 均码", "件", "", 1, 60, 900, 0, true),
        group("3003", "童装", "巴拉巴拉 安奈儿 小猪班纳 好孩子 英氏 红蜻蜓", "套装 外套 卫衣 运动裤 连体衣 背心 睡衣 袜子",
              "90cm 110cm 130cm 150cm", "件", "", 1, 20, 300, 0, true),
        group("3004", "鞋袜", "回力 安踏 李宁 特步 361度 鸿星尔克", "运动鞋 帆布鞋 拖鞋 板鞋 棉袜 休闲鞋 跑步鞋 凉鞋",
              "39码 40码 41码 42码", "双", "", 1, 10, 600, 0, true),
        group("4001", "小家电", "美的 九阳 苏泊尔 小熊 格力 飞利浦", "电饭煲 豆浆机 电水壶 电风扇 空气炸锅 榨汁机 加湿器 电暖器",
              "4L 1.5L 1.2L 标准款", "台", "", 1, 60, 900, 0),
        group("4002", "厨卫电器", "方太 老板 华帝 海尔 万和 樱花", "抽油烟机 燃气灶 热水器 消毒柜 洗碗机 净水器 电烤箱 微波炉",
              "标准款 侧吸式 16L 60L", "台", "", 1, 300, 5000, 0),
        group("4003", "个护电器", "飞科 松下 博朗 戴森 奔腾 超人", "电动剃须刀 电吹风 电动牙刷 理发器 卷发棒 美容仪 体重秤 按摩仪",
              "标准款 旅行装 充电式 礼盒装", "个", "", 1, 30, 3000, 0),
        group("4004", "影音数码", "小米 华为 漫步者 联想 索尼 飞利浦", "蓝牙耳机 音箱 移动电源 充电器 数据线 鼠标 键盘 U盘",
              "标准款 10000mAh 1m 64G", "个", "盒", 10, 10, 900, 0),
        group("5001", "冷冻食品", "三全 思念 湾仔码头 安井 正大 海霸王", "水饺 汤圆 馄饨 鱼丸 包子 粽子 鸡块 春卷",
              "500g 1kg 400g 300g", "袋", "箱", 10, 8, 60, 365),
        group("5002", "肉禽蛋品", "双汇 雨润 金锣 圣农 正大 德青源", "冷鲜猪肉 鸡胸肉 鸡翅中 牛腩 鲜鸡蛋 火腿肠 培根 香肠",
              "500g 1kg 30枚 240g", "盒", "箱", 10, 8, 120, 30),
        group("5003", "水果", "佳沛 都乐 褚橙 百果园 鲜丰 果之蔓", "苹果 香蕉 橙子 猕猴桃 葡萄 西瓜 梨 芒果",
              "1kg 2.5kg 5kg 单个装", "份", "", 1, 5, 120, 15),
        group("5004", "蔬菜", "本地 绿源 有机农场 山野 田园 鲜农", "西红柿 黄瓜 土豆 白菜 青椒 胡萝卜 菠菜 西兰花",
              "500g 1kg 250g 袋装", "份", "", 1, 2, 30, 7),
    };
    return list;
}

const QStringList &DemoOrigins()
{
    static const QStringList list = words("浙江杭州 上海 广东广州 江苏苏州 山东青岛 福建厦门 四川成都 湖北武汉");
    return list;
}

const QStringList &DemoColours()
{
    static const QStringList list = words("红色 蓝色 黑色 白色 灰色");
    return list;
}

const QStringList &DemoSizes()
{
    static const QStringList list = words("M L XL");
    return list;
}

const QStringList &DemoRegions()
{
    static const QStringList list = words("杭州 上海 广州 深圳 宁波 苏州 南京 温州 青岛 厦门");
    return list;
}

const QStringList &DemoFirmWords()
{
    static const QStringList list = words("顺发 恒通 华润 金源 鼎盛 联华 永辉 汇丰 嘉禾 瑞丰");
    return list;
}

const QStringList &DemoTrades()
{
    static const QStringList list = words("食品 日化 服饰 电器 生鲜");
    return list;
}

const QStringList &DemoRemarks()
{
    static const QStringList list{QStringLiteral("季节性商品，过季可退"), QStringLiteral("临期商品退回"),
                                  QStringLiteral("供应商同意退换"), QStringLiteral("新品试销"),
                                  QStringLiteral("包装破损可退"), QStringLiteral("滞销商品清理"), QString()};
    return list;
}

const QList<DemoPair> &DemoOperators()
{
    static const QList<DemoPair> list = pairs({{"001", "系统管理员"}, {"002", "王晓红"}, {"003", "李建国"}});
    return list;
}

const QList<DemoPair> &DemoSystemParameters()
{
    static const QList<DemoPair> list = pairs({
        {"dwlx", "00"}, {"lxckkc", "1"}, {"dybm", "01"}, {"dwmc", "鑫源商业连锁有限公司"},
        {"sh", "330100123456789"}, {"dz", "杭州市西湖区文三路100号"}, {"lxdh", "0571-88886666"},
        {"khh", "中国工商银行杭州分行"}, {"zh", "1202020109900012345"}, {"hykls", "01"}, {"sljd", "2"},
        {"lskz", "1"}, {"jjkz", "0"}, {"cskz", "0"}, {"zrrkz", "0"}, {"dddyhs", "20"}, {"sphsfs", "1"},
        {"jjcbhsff", "1"}, {"sjcbhsff", "1"}, {"cbjzfs", "1"}, {"jsxtfs", "1"}, {"rqssj", "00:00:00"},
        {"fgckjb", "1"}, {"brddyhs", "20"}, {"brdhscfs", "1"}, {"bcddyhs", "20"}, {"bcdhscfs", "1"},
        {"dbddyhs", "20"}, {"dbdhscfs", "1"}, {"jgddyhs", "20"}, {"jgdhscfs", "1"}, {"sgddyhs", "20"},
        {"sgdhscfs", "1"}, {"tbddyhs", "20"}, {"tbdhscfs", "1"}, {"ykddyhs", "20"}, {"ykdhscfs", "1"},
        {"syddyhs", "20"}, {"sydhscfs", "1"}, {"ysddyhs", "20"}, {"ysdhscfs", "1"}, {"pdbdyhs", "20"},
        {"pdbhscfs", "1"}, {"thddyhs", "20"}, {"tjddyhs", "20"}, {"ptfpdyhs", "20"}, {"thcpbxxdythqd", "0"},
        {"zjdyfs", "0"}, {"ddysfs", "0"}, {"hsdwh", "01"}, {"dpckbm", "0801"}, {"dpjfs", "0"}, {"thjjclfs", "0"},
        {"sjkbbh", "6.0"}, {"psysjscdjd", "0"}, {"ysjscdjdbm", "0101"}, {"ddyszzfs", "0"}, {"ddyxrqqy", "0"},
        {"ysfs", "0"}, {"ysqr", "1"}, {"khzqqy", "0"}, {"zkhwlqy", "0"}, {"xsfkz", "0"}, {"hyklwms", "0"},
        {"yckqzj", "0"}, {"ddzxqy", "1"}, {"zbbm", "01"},
    });
    return list;
}
