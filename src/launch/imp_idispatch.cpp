#include "imp_idispatch.h"

#include <exception>

#include "framework/core/log.h"
#include "framework/core/text.h"

namespace {

// Names match on their first three characters, case-sensitively, with
// full-width and half-width forms equal; the terminator takes part, so a
// shorter name matches nothing.
bool MatchesPublishedName(LCID lcid, const wchar_t* name, const wchar_t* published) {
  return CompareStringW(lcid, NORM_IGNOREWIDTH, name, 3, published, 3) == CSTR_EQUAL;
}

}  // namespace

HRESULT CImpIDispatch::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IDispatch) return E_NOINTERFACE;
  *ppv = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG CImpIDispatch::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG CImpIDispatch::Release() { return static_cast<ULONG>(--m_cRef); }

HRESULT CImpIDispatch::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

HRESULT CImpIDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CImpIDispatch::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) {
  HRESULT result = S_OK;
  for (UINT i = 0; i < cNames; ++i) {
    const wchar_t* name = rgszNames[i] ? rgszNames[i] : L"";
    if (MatchesPublishedName(lcid, name, kProbeName)) {
      rgDispId[i] = DISPID_PIQNWG;
    } else if (MatchesPublishedName(lcid, name, kAppLoginName)) {
      rgDispId[i] = DISPID_APPLOGIN;
    } else {
      rgDispId[i] = DISPID_UNKNOWN;
      result = DISP_E_UNKNOWNNAME;
    }
  }
  return result;
}

HRESULT CImpIDispatch::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                              VARIANT* pVarResult, EXCEPINFO*, UINT*) {
  if (dispIdMember == DISPID_PIQNWG) {
    if ((wFlags & DISPATCH_PROPERTYGET) && pVarResult) {
      BSTR text = SysAllocString(kProbeAnswer);
      VariantInit(pVarResult);
      pVarResult->vt = VT_BSTR;
      pVarResult->bstrVal = text;
    }
  } else if (dispIdMember == DISPID_APPLOGIN) {
    // The payload is the one string argument; a call without one does
    // nothing.
    if ((wFlags & DISPATCH_METHOD) && pDispParams && pDispParams->cArgs >= 1 && pDispParams->rgvarg &&
        pDispParams->rgvarg[0].vt == VT_BSTR && m_pLoginActiveDlg) {
      CString payload(pDispParams->rgvarg[0].bstrVal ? pDispParams->rgvarg[0].bstrVal : L"");
      // A failure while the payload is processed must not unwind into the
      // browser: it is reported and the shell keeps running.
      try {
        m_pLoginActiveDlg->OnAppLogin(payload);
      } catch (const std::exception& e) {
        LogWarning(LogDomain::kLaunch, "login processing failed: %s", e.what());
      } catch (...) {
        LogWarning(LogDomain::kLaunch, "login processing failed");
      }
    }
  }
  return S_OK;
}
