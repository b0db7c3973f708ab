// Texts of the settings screens.

export const settingsTexts = {
  title: "Ayarlar",
  sections: {
    shop: "Dükkân",
    branches: "Şubeler",
    team: "Ekip",
    profile: "Profilim",
    computer: "Bu bilgisayar",
  },
  save: "Kaydet",
  cancel: "Vazgeç",
  saved: "Kaydedildi",

  modules: {
    title: "Kullandığınız bölümler",
    hint: "Kapattığınız bölüm uygulamadan gizlenir; kayıtları silinmez, açınca geri gelir.",
    noneOn: "En az bir bölüm seçin.",
    saved: "Bölümler güncellendi.",
  },
  warranty: {
    title: "Varsayılan tamir garantisi",
    hint: "Teslimde öneri olarak gelir; her teslimde değiştirilebilir.",
  },
  pickup: {
    title: "Teslim alma süresi",
    hint: 'Hazır cihazın kaç gün saklanacağı. "Hazır" mesajında ve servis fişinde yazar.',
  },
  days: {
    field: "Gün",
    preset: (n: number) => `${n} gün`,
    range: (min: number, max: number) => `${min} ile ${max} gün arasında bir sayı girin.`,
  },
  data: {
    title: "Verileriniz",
    hint: "Tüm kayıtlarınızı tek bir Excel dosyası olarak indirin.",
    export: "Excel'e aktar",
  },

  branches: {
    closed: "Kapalı",
    edit: "Düzenle",
    reopen: "Yeniden aç",
    close: "Kapat",
    name: "Şube adı",
    phone: "Telefon",
    phonePlaceholder: "0232 111 22 33",
    address: "Adres",
    addTitle: "Şube ekle",
    newName: "Yeni şube adı",
    addHint: "Çalışan ve yöneticileri yeni şubeye davet ederken şubeyi seçin.",
    add: "Şube ekle",
  },

  team: {
    you: "(Siz)",
    everywhere: "Tüm şubelerde",
    otherBranches: (n: number) => `+${n} diğer şube`,
    ownerLocked: "İşletme sahibinin rolü ve şubeleri değiştirilemez.",
    selfLocked: "Kendi rolünüzü ve şubelerinizi değiştiremezsiniz.",
    managerLimit: "Müdürler yalnızca kendi şubelerindeki çalışanları düzenleyebilir.",
    invite: "Ekibe davet et",
    closeEditor: "Kapat",
    role: "Rol",
    memberBranches: "Erişebildiği şubeler",
    memberBranchesHint: "Kayıtlarını görebileceği ve kayıt açabileceği şubeler.",
    remove: "İşletmeden çıkar",
    removeBody: (name: string) => `${name} işletmeden çıkarılsın mı? Geçmiş kayıtlarda adı kalır.`,
    inviteTitle: "Çalışan davet et",
    inviteBranches: "Hangi şubelerde çalışacak?",
    makeCode: "Davet kodu oluştur",
    codeLabel: "Davet kodu",
    validUntil: (date: string) => `${date} tarihine kadar geçerli, tek kullanımlık.`,
    newCode: "Yeni kod oluştur",
    pendingTitle: "Bekleyen davetler",
    noPending: "Bekleyen davet yok.",
    lastDay: "Son gün",
    daysLeft: (n: number) => `${n} gün kaldı`,
    revoke: "İptal et",
    revokeBody: (code: string) => `${code} kodu iptal edilsin mi? Bu kodla artık katılınamaz.`,
    copy: "Kopyala",
    copied: "Kopyalandı",
  },

  profile: {
    title: "Profilim",
    email: "E-posta",
    name: "Ad soyad",
    phone: "Telefon",
    phonePlaceholder: "0532 111 22 33",
    hint: "Adınız tamir geçmişinde ve ödemelerde işlemi yapan kişi olarak görünür.",
    badName: "Adınızı ve soyadınızı girin.",
    badPhone: "Geçerli bir telefon numarası girin (ör. 0532 111 22 33).",
  },
  password: {
    title: "Şifre değiştir",
    current: "Mevcut şifre",
    next: "Yeni şifre",
    nextPlaceholder: "En az 8 karakter",
    confirm: "Yeni şifre (tekrar)",
    submit: "Şifre değiştir",
    done: "Şifreniz değişti.",
    wrongCurrent: "Mevcut şifre hatalı.",
    tooShort: "Şifre en az 8 karakter olmalı.",
    differ: "Yeni şifreler aynı değil.",
  },
  notifications: {
    title: "Bildirimler",
    body: "Anlık bildirimler telefondaki Tamrel uygulamasından açılır ve ayarlanır.",
  },
  account: {
    title: "Hesap",
    delete: "Hesabımı sil…",
  },
  deletion: {
    title: "Hesabımı sil",
    body: "Hesabınız hemen kapanır ve oturumunuz sonlanır. İşletmenin tek sahibiyseniz işletme de kullanıma kapanır. Kişisel bilgileriniz 30 gün içinde silinir.",
    field: "Onaylamak için SİL yazın",
    word: "SİL",
    confirm: "Hesabımı kalıcı olarak sil",
  },

  computer: {
    printerTitle: "Yazıcı ayarları",
    printerHint:
      "Etiket yazıcısı, rulo boyu, test etiketi ve kalibrasyon. Bu ayarlar yalnızca bu bilgisayar için geçerlidir.",
    printerButton: "Yazıcı ayarları",
    version: (version: string) => `Tamrel ${version}`,
  },

  /** Shown where a dialog of another screen family will open once it is part of the program. */
  notYet: "Bu bölüm yakında burada olacak.",
} as const;
