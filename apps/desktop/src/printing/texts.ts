// Texts of the printing area: the print menu, the print settings dialog and the
// service form. The print station adds its own under `printTexts`.

export const printTexts = {
  title: "Yazdır ve paylaş",
  label: "Etiket bas",
  labelShortcut: "Ctrl/⌘ + P",
  slip: "Servis formu",
  settings: "Yazıcı ayarları",
  settingsTitle: "Yazıcı ayarları (bu bilgisayar)",
  labelMode: "Etiket nasıl basılsın?",
  modes: {
    zpl: "Zebra / ZPL (doğrudan)",
    dialog: "Yazdırma penceresiyle",
  },
  modeHint: {
    zpl: "Zebra ve ZPL destekleyen etiket yazıcıları: pencere açılmadan, tek tıkla basar.",
    dialog:
      "Diğer etiket yazıcıları: sistemin yazdırma penceresi açılır, yazıcıyı ve kağıt boyutunu oradan seçersiniz (50×30 mm).",
  },
  printer: "Yazıcı",
  printerReady: "Bağlı",
  printerChecking: "Bağlantı kontrol ediliyor…",
  pickPrinter: "Yazıcı seçin",
  network: "Ağ yazıcısı (IP adresi)",
  networkHint: "Örn. 192.168.1.50",
  noPrinters: "Bu bilgisayarda kayıtlı yazıcı bulunamadı. Yazıcıyı bilgisayara ekleyin ya da IP adresiyle seçin.",
  setup: "Etiket rulosu",
  width: "Genişlik (mm)",
  height: "Yükseklik (mm)",
  media: "Kağıt türü",
  direct: "Termal (ribbonsuz)",
  ribbon: "Ribbonlu",
  darkness: "Koyuluk",
  dpi: "Baskı çözünürlüğü",
  dpi203: "203 dpi",
  dpi300: "300 dpi",
  test: "Test etiketi bas",
  calibrate: "Kalibre et",
  calibrateHint: "Yeni rulo taktıktan sonra bir kez kalibre edin; yazıcı birkaç etiket ilerletip boyu ölçer.",
  printing: "Gönderiliyor…",
  printed: "Yazıcıya gönderildi.",
  calibrated: "Kalibrasyon gönderildi.",
  needPrinter: "Önce yazıcı ayarlarından bir etiket yazıcısı seçin.",
  appOnly: "Doğrudan yazdırma yalnızca masaüstü uygulamasında çalışır.",
  done: "Tamam",
  // The print station: this computer printing the labels phones send for its branch.
  queue: "Telefondan yazdırma",
  serveQueue: "Telefondan gönderilen etiketleri bu bilgisayar bassın",
  queueHint:
    'Telefonda "Dükkândaki bilgisayardan bas" denince etiket bu bilgisayarın yazıcısından çıkar. Uygulama açık kaldıkça çalışır.',
  queueBranch: "Bu bilgisayar hangi şubede?",
  queueNeedsZpl: 'Telefondan yazdırma için etiket yazıcısını "Zebra / ZPL" olarak ayarlayın.',
  queueOn: "Telefondan yazdırma açık",
  status: {
    noBranch: "Bu bilgisayarın şubesini seçin.",
    no_printer: "Yazıcı seçilmedi; etiket basılamaz.",
    not_zpl: 'Yazıcı "Zebra / ZPL" modunda değil.',
    printer_offline: "bağlı değil ya da kapalı.",
    elsewhere: "Telefondan yazdırma {name} bilgisayarında",
    connecting: "Sunucuya bağlanılıyor; telefondan gelen etiketler bekliyor.",
  },
  moveHere: "Buraya al",
  counterOnline: "şu an açık",
  counterAway: "şu an kapalı",
  heldBy: "Bu şubede telefondan yazdırma şu bilgisayarda açık:",
  takeTitle: "Bu bilgisayara taşınsın mı?",
  takeBody:
    "Bu şubede telefondan yazdırma şu an başka bir bilgisayarda açık: {counter}. Taşırsanız telefondan gönderilen etiketler bundan sonra bu bilgisayardan çıkar.",
  takeAction: "Bu bilgisayara taşı",
  queuePrinted: "#{n} etiketi basıldı",
  queueFailed: "#{n} etiketi basılamadı",
  queueFailedPlain: "Telefondan gelen etiket basılamadı",
  queueFromPhone: "Telefondan gönderildi.",
  openTicket: "Kaydı aç",
  noBranchChoice: "—",
} as const;

/** A text with its {name} places filled. */
export function fillText(text: string, values: Record<string, string | number>): string {
  return text.replace(/\{(\w+)\}/g, (whole, key: string) => (key in values ? String(values[key]) : whole));
}

/** "Koyuluk (+5)", "Koyuluk (0)", "Koyuluk (-10)". */
export function darknessCaption(value: number): string {
  return `${printTexts.darkness} (${value > 0 ? "+" : ""}${value})`;
}

export const serviceFormTexts = {
  ticket: "Fiş",
  customer: "Müşteri",
  device: "Cihaz",
  identifiers: "IMEI / seri no",
  faults: "Arıza",
  note: "Açıklama",
  accessories: "Teslim alınanlar",
  damage: "Önceden var olan hasar",
  estimate: "Tahmini ücret",
  promised: "Tahmini teslim",
  trackQr: "Servis durumunu takip etmek için okutun. Cihazınızı teslim alırken bu fişi getirin.",
  customerSignature: "Müşteri imzası",
  receivedBy: "Teslim alan",
} as const;

/** The numbered terms the customer signs, with the shop's pickup period. */
export function serviceFormTerms(pickupDays: number): string[] {
  return [
    "Cihaz, belirtilen arızalar için incelenir. Tahmini ücret ve süre inceleme sonrasında değişebilir; onayınız alınmadan ek işleme başlanmaz.",
    "Cihazdaki verilerin yedeği müşterinin sorumluluğundadır; işlem sırasında veri kaybı yaşanabilir.",
    "Önceden var olan hasar ve sıvı teması, işlem sırasında veya sonrasında ek arızalara yol açabilir.",
    "Tamir garantisi yalnızca yapılan işlem ve değiştirilen parça için geçerlidir; düşme, darbe ve sıvı teması garanti kapsamı dışındadır.",
    `Tamiri tamamlanan veya iade edilecek cihazlar, bildirimden itibaren ${pickupDays} gün içinde teslim alınmalıdır; bu süre sonunda teslim alınmayan cihazlardan mağazamız sorumlu değildir.`,
    "Kişisel verileriniz yalnızca bu servis işlemi ve yasal yükümlülükler için işlenir.",
  ];
}
