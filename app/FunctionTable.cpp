/*
 * Builds one static table of every function the program offers, covering the system, circulation
 * and tools trees plus menu-only commands, and answers lookups on it. Each add function drives a
 * TableBuilder for one tree; the builder sets tree keys, parent keys, tab indexes and menu keys,
 * and remembers the current tools group so later tool calls attach to it. buildTable appends the
 * trees in a fixed order and functionTable builds the table once on first use, so pointers from
 * findFunctionByMenuKey stay valid for the rest of the run. An entry works out its availability
 * and needed right when asked, not when it is built.
 */
#include "FunctionTable.h"

#include "WindowRegistry.h"
#include "basLibCommon.h"

namespace {

// Gives the tens digit of sub-node menu keys; Tools and None both reach 3 through the default
// branch.
int groupDigit(FunctionTree tree) {
    switch (tree) {
    case FunctionTree::System:
        return 1;
    case FunctionTree::Circulation:
        return 2;
    default:
        return 3;
    }
}

// Collects the entries of one tree in call order and copies them out in appendTo; calls are
// chained on a temporary builder that lives for the whole chain.
class TableBuilder {
public:
    explicit TableBuilder(FunctionTree tree) : m_tree(tree) {}

    TableBuilder& node(const QString& key, const QString& caption, const QString& window,
                       const QString& right) {
        FunctionEntry entry = base(key, caption, window, right);
        // Top-level nodes keep their tree key behind "mnu": "SystemUser" becomes "mnuSystemUser".
        entry.menuKey = QStringLiteral("mnu") + key;
        m_entries.push_back(std::move(entry));
        return *this;
    }

    TableBuilder& menuOnly(const QString& key, const QString& caption, const QString& window,
                           const QString& right) {
        node(key, caption, window, right);
        // Marks the entry node has just pushed, so it appears in menus but not in the tree.
        m_entries.back().menuOnly = true;
        return *this;
    }

    // Sub-nodes L1, L2, ... under parent, each opening the window on its own tab.
    TableBuilder& tabs(const QString& parent, QChar letter, const QStringList& captions,
                       const QString& window, const QString& right) {
        // n starts at 1 for the key and the menu digit, while the tab index counts from zero: the
        // third caption gets key L3 and tab 2.
        for (int n = 1; n <= captions.size(); ++n) {
            FunctionEntry entry = subNode(parent, letter, n, captions[n - 1], window, right);
            entry.tab = n - 1;
            m_entries.push_back(std::move(entry));
        }
        return *this;
    }

    // A tools group node, opening the tools launcher with its caption.
    TableBuilder& group(const QString& key, const QString& menuKey, const QString& caption) {
        // A group has no right of its own and sets launcher, which keeps neededRight from falling
        // back to the root-only right for it.
        FunctionEntry entry = base(key, caption, QLatin1String(ToolLauncherWindow), {});
        entry.menuKey = menuKey;
        entry.tool = true;
        entry.launcher = true;
        m_entries.push_back(std::move(entry));
        // Later tool calls hang under this key until the next group call; a tool added before any
        // group gets an empty parent key.
        m_group = key;
        return *this;
    }

    // A tool of the current group, in the tree unless menuOnlyTool.
    TableBuilder& tool(QChar letter, int n, const QString& caption, const QString& window,
                       const QString& right, bool menuOnlyTool = false) {
        // In the tools tree, letter V with n 2 under OtherTools gives tree key V2, parent
        // OtherTools and menu key mnuV32.
        FunctionEntry entry = subNode(m_group, letter, n, caption, window, right);
        entry.tool = true;
        entry.menuOnly = menuOnlyTool;
        m_entries.push_back(std::move(entry));
        return *this;
    }

    TableBuilder& command(const QString& menuKey, const QString& caption, const QString& window,
                          bool isTool) {
        // Commands have no tree key, so they are reachable only through their menu key.
        FunctionEntry entry = base({}, caption, window, {});
        entry.menuKey = menuKey;
        entry.menuOnly = true;
        entry.tool = isTool;
        m_entries.push_back(std::move(entry));
        return *this;
    }

    TableBuilder& onWorkstation() {
        // Acts on the entry pushed last, so it must directly follow the command or node it
        // qualifies; on an empty builder back() is undefined.
        m_entries.back().onWorkstation = true;
        return *this;
    }

    void appendTo(std::vector<FunctionEntry>& table) {
        // Copies rather than moves, leaving the builder's own entries unchanged.
        table.insert(table.end(), m_entries.begin(), m_entries.end());
    }

private:
    FunctionEntry base(const QString& key, const QString& caption, const QString& window,
                       const QString& right) const {
        FunctionEntry entry;
        entry.tree = m_tree;
        entry.treeKey = key;
        entry.caption = caption;
        entry.windowName = window;
        entry.right = right;
        return entry;
    }

    // The menu twin of a sub-node carries the tree's group digit: "L1" of the system tree is "L11",
    // "L10" of the tools tree is "L40".
    FunctionEntry subNode(const QString& parent, QChar letter, int n, const QString& caption,
                          const QString& window, const QString& right) const {
        // Keys such as L1 recur in the system, circulation and tools trees, so a sub-node is
        // identified only together with its tree and parent key.
        FunctionEntry entry = base(letter + QString::number(n), caption, window, right);
        entry.parentKey = parent;
        entry.menuKey = QStringLiteral("mnu") + letter + QString::number(groupDigit(m_tree) * 10 + n);
        return entry;
    }

    FunctionTree m_tree;
    QString m_group;
    std::vector<FunctionEntry> m_entries;
};

const QString Right6001 = QStringLiteral("6001");

void addSystemTree(std::vector<FunctionEntry>& table) {
    // Entries keep the call order, and each tabs call comes right after the node it names as
    // parent, so tabs follow their node in the table.
    TableBuilder(FunctionTree::System)
        .node(QStringLiteral("SystemBaseParam"), QStringLiteral("系统基本参数"),
              QStringLiteral("frmBaseParam"), QStringLiteral("6002"))
        .node(QStringLiteral("SystemBaseCode"), QStringLiteral("系统基本代码管理"),
              QStringLiteral("frmBaseCode"), Right6001)
        .tabs(QStringLiteral("SystemBaseCode"), QLatin1Char('L'),
              {QStringLiteral("文献类型代码"), QStringLiteral("分类法代码"), QStringLiteral("载体代码"),
               QStringLiteral("国家及地区代码"), QStringLiteral("语种代码"), QStringLiteral("货币代码"),
               QStringLiteral("分类种次号分组"), QStringLiteral("文献来源代码")},
              QStringLiteral("frmBaseCode"), Right6001)
        .node(QStringLiteral("SystemLocation"), QStringLiteral("虚拟分馆及馆藏地"),
              QStringLiteral("frmLocation"), Right6001)
        .node(QStringLiteral("SystemPregReleLoca"), QStringLiteral("预约委托馆藏地管理"),
              QStringLiteral("frmPregReleLoca"), Right6001)
        .node(QStringLiteral("SystemCampus"), QStringLiteral("校区管理"), QStringLiteral("frmCampus"),
              Right6001)
        .node(QStringLiteral("SystemBranch"), QStringLiteral("分馆管理"), QStringLiteral("frmBranch"),
              Right6001)
        .node(QStringLiteral("SystemLocationSort"), QStringLiteral("业务馆藏地调整"),
              QStringLiteral("frmLocationSort"), Right6001)
        .tabs(QStringLiteral("SystemLocationSort"), QLatin1Char('V'),
              {QStringLiteral("采访"), QStringLiteral("编目"), QStringLiteral("典藏"), QStringLiteral("流通"),
               QStringLiteral("期刊"), QStringLiteral("OPAC")},
              QStringLiteral("frmLocationSort"), Right6001)
        .node(QStringLiteral("SystemComputer"), QStringLiteral("计算机管理"), QStringLiteral("frmComputer"),
              QStringLiteral("6008"))
        .node(QStringLiteral("SystemUser"), QStringLiteral("用户管理"), QStringLiteral("frmUser"),
              QStringLiteral("6007"))
        .node(QStringLiteral("SystemMarcIndex"), QStringLiteral("MARC索引管理"),
              QStringLiteral("frmMarcIndex"), QStringLiteral("6003"))
        .tabs(QStringLiteral("SystemMarcIndex"), QLatin1Char('T'),
              {QStringLiteral("MARC索引"), QStringLiteral("MARC行列显示"), QStringLiteral("缩略索引"),
               QStringLiteral("MARC简表"), QStringLiteral("全文检索MARC索引")},
              QStringLiteral("frmMarcIndex"), QStringLiteral("6003"))
        .node(QStringLiteral("SystemPress"), QStringLiteral("出版社管理"), QStringLiteral("frmPress"),
              Right6001)
        .node(QStringLiteral("SystemWord"), QStringLiteral("拼音词表管理"), QStringLiteral("frmWord"),
              Right6001)
        .menuOnly(QStringLiteral("SystemNewBook"), QStringLiteral("新书分类模板管理"),
                  QStringLiteral("frmNewBook"), Right6001)
        .appendTo(table);
}

void addCirculationTree(std::vector<FunctionEntry>& table) {
    // The V tabs of CirculateOpenClose open the same window as their parent, each on its own tab,
    // with menu keys mnuV21 and mnuV22.
    TableBuilder(FunctionTree::Circulation)
        .node(QStringLiteral("CirculateCircBase"), QStringLiteral("流通基本代码管理"),
              QStringLiteral("frmCircBase"), Right6001)
        .tabs(QStringLiteral("CirculateCircBase"), QLatin1Char('L'),
              {QStringLiteral("借阅等级代码"), QStringLiteral("违章类型代码"), QStringLiteral("流通类型代码"),
               QStringLiteral("流通类型区间分布"), QStringLiteral("系别代码"), QStringLiteral("限制类型代码"),
               QStringLiteral("读者积分代码")},
              QStringLiteral("frmCircBase"), Right6001)
        .node(QStringLiteral("CirculateReaderType"), QStringLiteral("读者类型管理"),
              QStringLiteral("frmReaderType"), Right6001)
        .node(QStringLiteral("CirculateRuleEdit"), QStringLiteral("借阅规则管理"),
              QStringLiteral("frmRuleEdit"), Right6001)
        .node(QStringLiteral("CirculateRule"), QStringLiteral("规则组合管理"), QStringLiteral("frmRule"),
              Right6001)
        .node(QStringLiteral("CirculateGroupRule"), QStringLiteral("虚拟分馆规则管理"),
              QStringLiteral("frmGroupRule"), Right6001)
        .node(QStringLiteral("CirculateOpenClose"), QStringLiteral("开放时间及闭馆日"),
              QStringLiteral("frmOpenClose"), Right6001)
        .tabs(QStringLiteral("CirculateOpenClose"), QLatin1Char('V'),
              {QStringLiteral("开放时间"), QStringLiteral("闭馆日")}, QStringLiteral("frmOpenClose"),
              Right6001)
        .node(QStringLiteral("CirculateCurrent"), QStringLiteral("通用借书证及区域流通"),
              QStringLiteral("frmCurrent"), Right6001)
        .menuOnly(QStringLiteral("CirculateNewBook"), QStringLiteral("流通新书分类模板管理"),
                  QStringLiteral("frmCircNewBook"), Right6001)
        .appendTo(table);
}

void addToolsTree(std::vector<FunctionEntry>& table) {
    const QChar L = QLatin1Char('L');
    const QChar V = QLatin1Char('V');
    const QChar T = QLatin1Char('T');
    const QString Right6009 = QStringLiteral("6009");
    // Tools L4, V1 and V5 pass true, so they get menu keys but stay out of the tree; tools with an
    // empty right fall back to the root-only right when the server enforces rights.
    TableBuilder(FunctionTree::Tools)
        .group(QStringLiteral("MarcTools"), QStringLiteral("mnuToolMarc"), QStringLiteral("MARC工具"))
        .tool(L, 1, QStringLiteral("MARC索引重组"), QStringLiteral("frmRebuiltMarcIDX"),
              QStringLiteral("6006"))
        .tool(L, 2, QStringLiteral("MARC字段转换"), QStringLiteral("frmMarcFieldConversion"), {})
        .tool(L, 3, QStringLiteral("MARC字段增删"), QStringLiteral("frmRebuiltMarc"), {})
        .tool(L, 4, QStringLiteral("MARC字段输出"), QStringLiteral("frmMarcFieldOutput"), {}, true)
        .tool(L, 5, QStringLiteral("MARC导出程序"), QStringLiteral("frmMarcExport"), QStringLiteral("6004"))
        .tool(L, 6, QStringLiteral("MARC文件子字段导出"), QStringLiteral("frmMarcFileFieldOutput"), {})
        .tool(L, 7, QStringLiteral("MARC导入程序"), QStringLiteral("frmMarcImport"), QStringLiteral("6005"))
        .tool(L, 8, QStringLiteral("规范MARC导入"), QStringLiteral("frmMarcData"), Right6009)
        .tool(L, 9, QStringLiteral("MARC子字段内容替换"), QStringLiteral("frmMarcFieldReplace"), Right6009)
        .tool(L, 10, QStringLiteral("数字资源管理"), QStringLiteral("frmEbook"), Right6009)
        .group(QStringLiteral("OtherTools"), QStringLiteral("mnuToolOther"), QStringLiteral("系统工具"))
        .tool(V, 1, QStringLiteral("分类种次号管理"), QStringLiteral("frmClsMan"), {}, true)
        .tool(V, 2, QStringLiteral("流通数据初始化"), QStringLiteral("frmynumini"), {})
        .tool(V, 3, QStringLiteral("流通类型重整"), QStringLiteral("frmRebuiltCallNo"), {})
        .tool(V, 4, QStringLiteral("种次号最大号自动生成"), QStringLiteral("frmCallNoMaxNo"), {})
        .tool(V, 5, QStringLiteral("封面管理"), QStringLiteral("frmCover"), {}, true)
        .tool(V, 6, QStringLiteral("日志批量删除"), QStringLiteral("frmToolLog"), {})
        .group(QStringLiteral("VindicateTools"), QStringLiteral("mnuToolVindicate"),
               QStringLiteral("维护工具"))
        .tool(T, 1, QStringLiteral("密码管理"), QStringLiteral("frmPwdMan"), QLatin1String(RootOnlyRight))
        .tool(T, 2, QStringLiteral("用户状态"), QStringLiteral("frmUserStatus"), {})
        .tool(T, 3, QStringLiteral("物理表优化"), QStringLiteral("frmTableOptimize"), {})
        .tool(T, 4, QStringLiteral("系统维护小工具"), QStringLiteral("frmSomeTool"), {})
        .tool(T, 5, QStringLiteral("检测基本代码完整性"), QStringLiteral("frmCheckCode"), {})
        .tool(T, 6, QStringLiteral("数据库解锁工具"), QStringLiteral("frmUnLock"), {})
        .appendTo(table);
}

void addMenuCommands(std::vector<FunctionEntry>& table) {
    // These commands belong to no tree; onWorkstation after each tool command exempts it from the
    // root-only fallback, which the two log commands, with an empty right and no such mark, still
    // receive.
    TableBuilder(FunctionTree::None)
        .command(QStringLiteral("mnuStatLogSearch"), QStringLiteral("日志查询"),
                 QStringLiteral("frmLogSearch"), false)
        .command(QStringLiteral("mnuStatLogStat"), QStringLiteral("日志统计"), QStringLiteral("frmLogStat"),
                 false)
        .command(QStringLiteral("mnuFindText"), QStringLiteral("帮助检索"), QStringLiteral("frmFindText"),
                 true)
        .onWorkstation()
        .command(QStringLiteral("mnuToolTheme"), QStringLiteral("界面主题管理"),
                 QStringLiteral("frmThemeManager"), true)
        .onWorkstation()
        .command(QStringLiteral("mnuToolAddins"), QStringLiteral("插件管理"),
                 QStringLiteral("frmAddinManager"), true)
        .onWorkstation()
        .command(QStringLiteral("mnuToolNews"), QStringLiteral("新闻"), QStringLiteral("frmNews"), true)
        .onWorkstation()
        .command(QStringLiteral("mnuToolFeedback"), QStringLiteral("意见反馈"), QStringLiteral("frmFeedback"),
                 true)
        .onWorkstation()
        .appendTo(table);
}

std::vector<FunctionEntry> buildTable() {
    std::vector<FunctionEntry> table;
    // Entries keep this order, which is the order any caller iterating functionTable sees.
    addSystemTree(table);
    addCirculationTree(table);
    addToolsTree(table);
    addMenuCommands(table);
    return table;
}

} // namespace

bool FunctionEntry::isAvailable() const {
    // Tool entries resolve their window name with findTool, all others with findWindow; a null
    // result makes the entry unavailable.
    return tool ? findTool(windowName) != nullptr : findWindow(windowName) != nullptr;
}

QString FunctionEntry::neededRight() const {
    // With the server enforcing rights, an entry without its own right needs the root-only right
    // unless it is a group launcher or marked onWorkstation: the tool frmUserStatus then needs
    // RootOnlyRight, while mnuToolTheme still needs none.
    if (right.isEmpty() && !launcher && !onWorkstation && LIB_ServerEnforcesRights())
        return QLatin1String(RootOnlyRight);
    return right;
}

const std::vector<FunctionEntry>& functionTable() {
    // Built once, and thread-safely, under C++11 static initialisation; the vector never changes
    // afterwards, so the entry addresses handed out stay valid.
    static const std::vector<FunctionEntry> table = buildTable();
    return table;
}

const FunctionEntry* findFunctionByMenuKey(const QString& menuKey) {
    // A linear search with exact comparison; every entry gets a non-empty menu key, so an empty
    // key finds nothing and returns nullptr.
    for (const FunctionEntry& entry : functionTable()) {
        if (entry.menuKey == menuKey)
            return &entry;
    }
    return nullptr;
}

TreeRoot treeRoot(FunctionTree tree) {
    switch (tree) {
    case FunctionTree::System:
        return {QStringLiteral("RSystem"), QStringLiteral("系统参数代码")};
    case FunctionTree::Circulation:
        return {QStringLiteral("RCirculate"), QStringLiteral("流通参数代码")};
    case FunctionTree::Tools:
        return {QStringLiteral("RTools"), QStringLiteral("系统维护工具")};
    case FunctionTree::None:
        break;
    }
    // Reached for None or a value outside the enum, giving an empty root.
    return {};
}
