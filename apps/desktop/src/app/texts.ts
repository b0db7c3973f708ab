// The shell's own texts: one object of groups. The screens keep their texts in
// their own tables; the sign-in and onboarding texts live in src/auth/texts.ts.
import { networkText } from "../data/errors";
import { leaveTexts, pendingText, pillShort } from "../ui/texts";
import { authTexts, onboardingTexts } from "../auth/texts";

export const appTexts = {
  common: {
    network: networkText,
    retry: "Tekrar dene",
    loading: "Yükleniyor…",
    signOut: "Çıkış yap",
    close: "Kapat",
    cancel: "Vazgeç",
    done: "Tamam",
  },
  history: { back: "Geri", forward: "İleri" },
  theme: {
    title: "Görünüm",
    system: "Sistem",
    light: "Açık",
    dark: "Koyu",
    zoom: "Yazı boyutu",
    zoomKeys: "Ctrl/⌘ + ve − ile de değişir; Ctrl/⌘ 0 sıfırlar",
    resizeSidebar: "Menünün genişliği: sürükleyin, çift tıklayınca eski haline döner",
  },
  shop: {
    switch: "İşletme değiştir",
    add: "+ Yeni işletme ekle",
    branch: "Şube",
    allBranches: "Tüm şubeler",
    whichBranch: "Hangi şube?",
    ...onboardingTexts,
  },
  outdated: {
    title: "Güncelleme gerekli",
    body: "Tamrel'in bu sürümü artık desteklenmiyor. Devam etmek için yeni sürüme güncelleyin.",
  },
  nav: {
    home: "Özet",
    repairs: "Servis",
    stock: "Stok",
    contacts: "Kişiler",
    money: "Gelir / gider",
    deals: "Alış-satış kayıtları",
    models: "Cihaz modelleri",
    analytics: "Analiz",
    settings: "Ayarlar",
  },
  auth: authTexts,
  leave: leaveTexts,
  pillShort,
  /** The frame's placeholder for a screen that is not in this build yet. */
  pending: { body: pendingText },
} as const;

/** Texts of the update notice and the forced-update screen. */
export const updateTexts = {
  ready: (version: string) => "Yeni sürüm hazır: " + version,
  hint: "Güncelleme birkaç saniye sürer; uygulama kapanıp yeniden açılır.",
  install: "Güncelle",
  installing: (percent: number | null) => (percent === null ? "İndiriliyor…" : "İndiriliyor… %" + percent),
  failed: "Güncelleme tamamlanamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.",
  retry: "Tekrar dene",
} as const;
