// The script object page script sees as window.external: the method
// "AppLogin" hands the login payload to the login panel, the property
// "piqnwg" answers a fixed text.
#pragma once

#include "framework/automation/automation.h"
#include "framework/core/text.h"

// What the bridge hands the page's login payload to: the login panel.
class LoginPayloadReceiver {
 public:
  virtual ~LoginPayloadReceiver() = default;
  virtual void OnAppLogin(CString strPayload) = 0;
};

class CImpIDispatch final : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  // Counts down; never destroys the object (its owner deletes it).
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                 EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  int32_t m_cRef = 0;
  LoginPayloadReceiver* m_pLoginActiveDlg = nullptr;

  // The names published to page script. A name matches on its first three
  // characters alone, so these are in effect the prefixes "App" and "piq".
  // The method through which the page delivers its login result:
  static constexpr const wchar_t* kAppLoginName = L"AppLogin";
  // A read-only property with a fixed answer: a page that reads it can tell
  // that its window.external is this shell's.
  static constexpr const wchar_t* kProbeName = L"piqnwg";
  static constexpr const wchar_t* kProbeAnswer = L"Xfspry";

  static constexpr DISPID DISPID_APPLOGIN = 10001;
  static constexpr DISPID DISPID_PIQNWG = 12345;
};
