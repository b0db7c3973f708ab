// Texts of the data export.
export const exportTexts = {
  title: "Verileri dışa aktar",
  body: "Kişiler, cihazlar, alımlar, satışlar, servisler ve ödemeler tek bir Excel dosyasında. Dosya bilgisayarınızın İndirilenler klasörüne kaydedilir.",
  branchScope: (branch: string) => `${branch} şubesinin kayıtları (kişiler tüm şubeler için)`,
  allBranches: "Tüm şubelerin kayıtları",
  nationalIds: "TC kimlik numaralarını ekle",
  nationalIdsSub: "Alımlardaki satıcı kimlik numaraları. Dosyayı paylaşırken dikkatli olun.",
  noPasscodes: "Cihaz şifreleri dosyaya hiçbir zaman eklenmez.",
  failed: "Dosya hazırlanamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.",
  saveFailed:
    "Dosya İndirilenler klasörüne kaydedilemedi. Klasöre yazılabildiğini ve diskte yer olduğunu kontrol edip tekrar deneyin.",
  start: "Excel olarak indir",
  running: "Hazırlanıyor…",
  cancel: "Vazgeç",
  saved: "Dosya kaydedildi.",
  reveal: "Klasörde göster",
  close: "Kapat",
  progressLabel: "İndirme durumu",
  received: (received: string) => `${received} alındı`,
  receivedOf: (received: string, total: string, percent: number) => `${received} / ${total} (%${percent})`,
} as const;
