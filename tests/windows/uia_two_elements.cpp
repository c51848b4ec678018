// The smallest UI Automation server: a window whose provider is a root element "Raiz" (Window)
// with one child "Filho" (Button), answered through WM_GETOBJECT and UiaReturnRawElementProvider
// as Qt's Windows platform answers it. Run it, then walk it from another process with
// uia_tree.exe UiaTwoElements; it ends when its window is closed or the process is killed.
//   uia_two_elements.exe [--com-threading]
// --com-threading makes the providers ask to be called on the thread that made them
// (ProviderOptions_UseComThreading), as Qt's providers do. Under Wine 8.0 that alone decides
// whether another process can walk below the root: see README, "Small screens and screen readers".

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

#include <cwchar>

namespace {

using ReturnRawElementProvider = LRESULT(WINAPI *)(HWND, WPARAM, LPARAM, IRawElementProviderSimple *);
using HostProviderFromHwnd = HRESULT(WINAPI *)(HWND, IRawElementProviderSimple **);

// From the SDK's uiautomationcoreapi.h, which the compiler's copy cannot give to C++.
constexpr LPARAM uiaRootObjectId = -25;
constexpr int uiaAppendRuntimeId = 3;
constexpr PROPERTYID controlTypeProperty = 30003;
constexpr PROPERTYID nameProperty = 30005;
constexpr int buttonControlType = 50000;
constexpr int windowControlType = 50032;

ReturnRawElementProvider returnRawElementProvider = nullptr;
HostProviderFromHwnd hostProviderFromHwnd = nullptr;
bool comThreading = false;

// One element; the root holds the window and the child, the child knows its root.
class Element : public IRawElementProviderSimple,
                public IRawElementProviderFragment,
                public IRawElementProviderFragmentRoot {
public:
    Element(HWND window, const wchar_t *name, int controlType, Element *root)
        : _window(window)
        , _name(name)
        , _controlType(controlType)
        , _root(root)
    {
    }
    void setChild(Element *child) { _child = child; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown || iid == IID_IRawElementProviderSimple)
            *object = static_cast<IRawElementProviderSimple *>(this);
        else if (iid == IID_IRawElementProviderFragment)
            *object = static_cast<IRawElementProviderFragment *>(this);
        else if (iid == IID_IRawElementProviderFragmentRoot && !_root)
            *object = static_cast<IRawElementProviderFragmentRoot *>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The elements live as long as the process; counting keeps COM's rules.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&_references)); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&_references)); }

    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions *options) override
    {
        *options = ProviderOptions(ProviderOptions_ServerSideProvider
                                   | (comThreading ? ProviderOptions_UseComThreading : 0));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown **pattern) override
    {
        *pattern = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT *value) override
    {
        VariantInit(value);
        if (property == nameProperty) {
            value->vt = VT_BSTR;
            value->bstrVal = SysAllocString(_name);
        } else if (property == controlTypeProperty) {
            value->vt = VT_I4;
            value->lVal = _controlType;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple **host) override
    {
        *host = nullptr;
        return _root ? S_OK : hostProviderFromHwnd(_window, host);
    }

    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment **found) override
    {
        Element *target = nullptr;
        if (!_root && (direction == NavigateDirection_FirstChild || direction == NavigateDirection_LastChild))
            target = _child;
        else if (_root && direction == NavigateDirection_Parent)
            target = _root;
        *found = target ? static_cast<IRawElementProviderFragment *>(target) : nullptr;
        if (target)
            target->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY **id) override
    {
        *id = nullptr;
        if (!_root)
            return S_OK; // the root is known by its window
        *id = SafeArrayCreateVector(VT_I4, 0, 2);
        LONG index = 0;
        int part = uiaAppendRuntimeId;
        SafeArrayPutElement(*id, &index, &part);
        index = 1;
        part = 1;
        SafeArrayPutElement(*id, &index, &part);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect *rect) override
    {
        *rect = UiaRect{0, 0, 0, 0};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY **roots) override
    {
        *roots = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot **root) override
    {
        Element *owner = _root ? _root : this;
        owner->AddRef();
        *root = owner;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double, double, IRawElementProviderFragment **found) override
    {
        *found = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment **found) override
    {
        *found = nullptr;
        return S_OK;
    }

private:
    LONG _references = 1;
    HWND _window;
    const wchar_t *_name;
    int _controlType;
    Element *_root;
    Element *_child = nullptr;
};

Element *rootElement = nullptr;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETOBJECT && LONG(lParam) == uiaRootObjectId && rootElement)
        return returnRawElementProvider(window, wParam, lParam, rootElement);
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

template<typename Function>
Function lookUp(HMODULE module, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    comThreading = argc > 1 && std::wcscmp(argv[1], L"--com-threading") == 0;
    OleInitialize(nullptr); // a single-threaded apartment with a message loop, as Qt's UI thread
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    returnRawElementProvider = lookUp<ReturnRawElementProvider>(core, "UiaReturnRawElementProvider");
    hostProviderFromHwnd = lookUp<HostProviderFromHwnd>(core, "UiaHostProviderFromHwnd");
    if (!returnRawElementProvider || !hostProviderFromHwnd)
        return 1;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"UiaTwoElements";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"UiaTwoElements", L"Raiz", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    Element root(window, L"Raiz", windowControlType, nullptr);
    Element child(window, L"Filho", buttonControlType, &root);
    root.setChild(&child);
    rootElement = &root;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    rootElement = nullptr;
    OleUninitialize();
    return 0;
}
