// Walks the UI Automation tree of the running client from its top-level window, as a screen reader
// finds it, and prints one line per element: its depth as indentation, its control type and its
// name in quotes, UTF-8. Exit code 0 once the tree is printed, 1 when the window or its tree cannot
// be reached (the reason goes to standard error).
//   uia_tree.exe [window class prefix]      default: "Qt", the class of Qt's top-level windows
//
// It uses the UI Automation core's node functions (UiaNodeFromHandle, UiaNavigate,
// UiaGetPropertyValue), which Wine 8 implements, not the IUIAutomation client interface, which it
// does not. Neither the compiler's headers nor an import library declare them, so they are
// declared here as the Windows SDK documents them and looked up in uiautomationcore.dll.

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <string>

namespace {

using HUIANODE = void *;

enum ConditionType { ConditionType_True = 0 };
struct UiaCondition {
    ConditionType conditionType;
};
enum TreeScope { TreeScope_Element = 0x1 };
enum AutomationElementMode { AutomationElementMode_Full = 1 };
struct UiaCacheRequest {
    UiaCondition *viewCondition;
    TreeScope scope;
    PROPERTYID *properties;
    int propertyCount;
    PATTERNID *patterns;
    int patternCount;
    AutomationElementMode elementMode;
};

using NodeFromHandle = HRESULT(WINAPI *)(HWND, HUIANODE *);
using Navigate
    = HRESULT(WINAPI *)(HUIANODE, NavigateDirection, UiaCondition *, UiaCacheRequest *, SAFEARRAY **, BSTR *);
using GetPropertyValue = HRESULT(WINAPI *)(HUIANODE, PROPERTYID, VARIANT *);
using NodeFromVariant = HRESULT(WINAPI *)(VARIANT *, HUIANODE *);
using NodeRelease = BOOL(WINAPI *)(HUIANODE);

constexpr PROPERTYID controlTypeProperty = 30003;
constexpr PROPERTYID nameProperty = 30005;
// Deep enough for any screen of the client; a cycle in a broken tree must not run forever.
constexpr int deepest = 40;
constexpr int mostElements = 5000;

struct Uia {
    NodeFromHandle nodeFromHandle;
    Navigate navigate;
    GetPropertyValue getPropertyValue;
    NodeFromVariant nodeFromVariant;
    NodeRelease nodeRelease;
};

const char *controlTypeName(int id)
{
    static const char *const names[]
        = {"Button",     "Calendar", "CheckBox", "ComboBox",    "Edit",         "Hyperlink",   "Image",
           "ListItem",   "List",     "Menu",     "MenuBar",     "MenuItem",     "ProgressBar", "RadioButton",
           "ScrollBar",  "Slider",   "Spinner",  "StatusBar",   "Tab",          "TabItem",     "Text",
           "ToolBar",    "ToolTip",  "Tree",     "TreeItem",    "Custom",       "Group",       "Thumb",
           "DataGrid",   "DataItem", "Document", "SplitButton", "Window",       "Pane",        "Header",
           "HeaderItem", "Table",    "TitleBar", "Separator",   "SemanticZoom", "AppBar"};
    const int index = id - 50000;
    return index >= 0 && index < int(sizeof names / sizeof *names) ? names[index] : "Unknown";
}

std::string utf8(const wchar_t *text, int length)
{
    if (!text || length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string nameOf(const Uia &uia, HUIANODE node)
{
    VARIANT value;
    VariantInit(&value);
    std::string name;
    if (SUCCEEDED(uia.getPropertyValue(node, nameProperty, &value)) && value.vt == VT_BSTR)
        name = utf8(value.bstrVal, int(SysStringLen(value.bstrVal)));
    VariantClear(&value);
    // One element, one line.
    for (char &c : name) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return name;
}

int controlTypeOf(const Uia &uia, HUIANODE node)
{
    VARIANT value;
    VariantInit(&value);
    int type = 0;
    if (SUCCEEDED(uia.getPropertyValue(node, controlTypeProperty, &value)) && value.vt == VT_I4)
        type = value.lVal;
    VariantClear(&value);
    return type;
}

// The element in that direction from the node, in the raw view, or nullptr.
HUIANODE step(const Uia &uia, HUIANODE node, NavigateDirection direction)
{
    UiaCondition any{ConditionType_True};
    UiaCacheRequest request{&any, TreeScope_Element, nullptr, 0, nullptr, 0, AutomationElementMode_Full};
    SAFEARRAY *found = nullptr;
    BSTR structure = nullptr;
    HUIANODE next = nullptr;
    if (SUCCEEDED(uia.navigate(node, direction, &any, &request, &found, &structure)) && found) {
        LONG first[2] = {0, 0};
        SafeArrayGetLBound(found, 1, &first[0]);
        SafeArrayGetLBound(found, 2, &first[1]);
        VARIANT element;
        VariantInit(&element);
        if (SUCCEEDED(SafeArrayGetElement(found, first, &element)))
            uia.nodeFromVariant(&element, &next);
        VariantClear(&element);
        SafeArrayDestroy(found);
    }
    SysFreeString(structure);
    return next;
}

void walk(const Uia &uia, HUIANODE node, int depth, int &printed)
{
    if (++printed > mostElements)
        return;
    std::printf("%*s%s \"%s\"\n", depth * 2, "", controlTypeName(controlTypeOf(uia, node)), nameOf(uia, node).c_str());
    if (depth >= deepest)
        return;
    for (HUIANODE child = step(uia, node, NavigateDirection_FirstChild); child;) {
        walk(uia, child, depth + 1, printed);
        HUIANODE sibling = step(uia, child, NavigateDirection_NextSibling);
        uia.nodeRelease(child);
        child = sibling;
    }
}

// GetProcAddress gives any function one type; the caller names the documented one.
template<typename Function>
Function lookUp(HMODULE module, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

struct WindowSearch {
    const wchar_t *classPrefix;
    HWND found;
};

BOOL CALLBACK considerWindow(HWND window, LPARAM context)
{
    auto *search = reinterpret_cast<WindowSearch *>(context);
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    if (IsWindowVisible(window) && wcsncmp(className, search->classPrefix, wcslen(search->classPrefix)) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    WindowSearch search{argc > 1 ? argv[1] : L"Qt", nullptr};
    EnumWindows(considerWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        std::fprintf(stderr, "uia_tree: no visible top-level window whose class begins with the prefix\n");
        return 1;
    }

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    if (!core) {
        std::fprintf(stderr, "uia_tree: uiautomationcore.dll cannot be loaded\n");
        return 1;
    }
    const Uia uia{lookUp<NodeFromHandle>(core, "UiaNodeFromHandle"), lookUp<Navigate>(core, "UiaNavigate"),
                  lookUp<GetPropertyValue>(core, "UiaGetPropertyValue"),
                  lookUp<NodeFromVariant>(core, "UiaHUiaNodeFromVariant"), lookUp<NodeRelease>(core, "UiaNodeRelease")};
    if (!uia.nodeFromHandle || !uia.navigate || !uia.getPropertyValue || !uia.nodeFromVariant || !uia.nodeRelease) {
        std::fprintf(stderr, "uia_tree: uiautomationcore.dll lacks a node function\n");
        return 1;
    }

    HUIANODE root = nullptr;
    const HRESULT made = uia.nodeFromHandle(search.found, &root);
    if (FAILED(made) || !root) {
        std::fprintf(stderr, "uia_tree: UiaNodeFromHandle failed (0x%08lx)\n", static_cast<unsigned long>(made));
        return 1;
    }
    int printed = 0;
    walk(uia, root, 0, printed);
    uia.nodeRelease(root);
    std::fflush(stdout);
    return 0;
}
