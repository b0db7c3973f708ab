// The one error type of API calls and the Turkish texts shown for failures.
import { isAuthError, isAuthRetryableFetchError } from "@supabase/auth-js";

export const networkText = "Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.";

/** A retry under a used key with other entries: the first submission was recorded, this one not. */
export const firstRecordedText =
  "Bu işlem ilk denemede kaydedilmiş; sonradan yaptığınız değişiklik kaydedilmedi. Kaydın son hâli ekranda.";

/** A failed API call. `status` 0 means no answer came; the message is the code. */
export class ApiError extends Error {
  readonly status: number;
  readonly code: string;
  readonly details?: unknown;

  constructor(status: number, code: string, details?: unknown) {
    super(code);
    this.name = "ApiError";
    this.status = status;
    this.code = code;
    if (details !== undefined) this.details = details;
  }
}

export const apiErrorTexts: Record<string, string> = {
  validation_failed: "Girilen bilgilerde hata var.",
  unauthorized: "Oturumunuz sona erdi. Lütfen tekrar giriş yapın.",
  forbidden: "Bu işlem için yetkiniz yok.",
  not_found: "Kayıt bulunamadı.",
  shop_not_found: "İşletme bulunamadı.",
  shop_deleted: "Bu işletme silindi.",
  rate_unavailable: "Döviz kuru alınamadı. Biraz sonra tekrar deneyin ya da tutarı ₺ olarak girin.",
  user_not_found: "Kullanıcı bulunamadı.",
  invitation_invalid: "Davet kodu geçersiz ya da süresi dolmuş.",
  already_member: "Bu işletmede zaten kayıtlısınız.",
  rate_limited: "Çok fazla deneme yaptınız. Biraz bekleyip tekrar deneyin.",
  contact_exists: "Bu telefon numarasıyla kayıtlı bir kişi var.",
  contact_has_open_repairs:
    "Bu kişinin teslim edilmemiş tamiri var; önce teslim edin ya da kaydı başka kişiye aktarın.",
  contact_has_balance: "Bu kişinin hesabında bakiye var; önce tahsil edin ya da ödeyin.",
  identifier_exists: "Bu IMEI / seri no başka bir cihazda kayıtlı.",
  model_in_use: "Bu model cihaz kayıtlarında kullanılıyor; silinemez ve cihaz türü değiştirilemez.",
  repair_changed: "Servis kaydı değişti. Güncel kaydı kontrol edip tekrar deneyin.",
  app_outdated: "Uygulamanın bu sürümü artık desteklenmiyor. Devam etmek için uygulamayı güncelleyin.",
  account_deleted: "Bu hesap silindi.",
  last_branch: "Açık en az bir şube kalmalı.",
  repair_closed: "Bu kayıt teslim edildi; artık değiştirilemez.",
  overpaid: "Ödenen tutar son fiyatı aşıyor. Fazlasını iade olarak girin.",
  warranty_invalid: "Bu cihazın geçerli bir garantisi yok.",
  payment_voided: "Bu ödeme zaten iptal edilmiş.",
  repair_has_payments: "Bu kaydın veresiyesi eski müşterinin hesabından tahsil edilmiş; müşteri değiştirilemez.",
  device_stolen: "e-Devlet sonucu çalıntı/kayıp: bu cihaz alınamaz.",
  imei_check_invalid: "IMEI sorgusu bu cihazla eşleşmiyor veya güncelliğini yitirdi. Yeniden sorgulayın.",
  item_in_stock: "Bu cihaz zaten stokta.",
  item_not_in_stock: "Bu cihaz stokta değil ya da başka şubede.",
  credit_needs_contact: "Veresiye için alıcıyı seçin.",
  already_voided: "Bu kayıt zaten iptal edilmiş.",
  item_sold: "Cihaz satılmış; önce satışı iptal edin.",
  item_moved: "Cihaz bu işlemden sonra başka bir alış ya da satışa girmiş; önce onu iptal edin.",
  print_job_closed: "Bu yazdırma işi zaten bitti ya da süresi doldu.",
  print_counter_not_ready:
    "Telefondan yazdırma açık olan bilgisayarda yazıcı hazır değil. Bilgisayarda Tamrel → Yazıcı ayarlarını kontrol edin.",
  print_counter_offline:
    'Bu kaydın şubesinde telefondan yazdırmayı açmış bir bilgisayar yok. Dükkândaki bilgisayarda Tamrel\'i açın; Ayarlar → Bu bilgisayar bölümünde "Telefondan yazdırma"yı açıp bu şubeyi seçin.',
  payment_of_deal: "Bu ödeme bir alış/satışa ait; işlemin kendisini iptal edin.",
  item_has_repairs: "Bu cihaza alıştan sonra tamir kaydı açılmış; alış iptal edilemez.",
  insufficient_stock: "Stokta yeterli ürün yok.",
  barcode_taken: "Bu barkod başka bir ürüne ait.",
  product_archived: "Bu ürün arşivde. Kullanmak için arşivden çıkarın.",
  product_has_stock: "Stoğu olan ürün arşivlenemez. Önce stoğu sıfırlayın.",
  internal: "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.",
};

export const authErrorTexts: Record<string, string> = {
  invalid_credentials: "E-posta ya da şifre hatalı.",
  user_already_exists: "Bu e-postayla bir hesap zaten var. Giriş yapmayı deneyin.",
  email_exists: "Bu e-postayla bir hesap zaten var. Giriş yapmayı deneyin.",
  weak_password: "Şifre en az 8 karakter olmalı.",
  email_address_invalid: "Geçerli bir e-posta adresi girin.",
  otp_expired: "Kod geçersiz ya da süresi dolmuş.",
  over_email_send_rate_limit: "Çok fazla deneme yaptınız. Biraz bekleyip tekrar deneyin.",
  over_request_rate_limit: "Çok fazla deneme yaptınız. Biraz bekleyip tekrar deneyin.",
  same_password: "Yeni şifre eskisinden farklı olmalı.",
  email_not_confirmed: "Hesap açıldı. E-postanıza gelen bağlantıyla adresinizi doğrulayın, sonra giriş yapın.",
  email_address_not_authorized: "Bu adrese şu an e-posta gönderilemiyor. Lütfen daha sonra tekrar deneyin.",
};
export const authFallbackText = "Bir sorun oluştu. Lütfen tekrar deneyin.";

const hasOwn = (table: Record<string, string>, key: string) => Object.prototype.hasOwnProperty.call(table, key);

/** The table's message for an API error code; unknown codes show the general one. */
export function codeMessage(code: string): string {
  return hasOwn(apiErrorTexts, code) ? apiErrorTexts[code] : apiErrorTexts.internal;
}

/**
 * Whether a failed submission may have been recorded after all: no answer came
 * (refused connection, time-out, an answer cut off), the server failed (5xx), or
 * a success came whose body cannot be read. A refusal (4xx) changed nothing.
 */
export function outcomeUnknown(error: unknown): boolean {
  if (!(error instanceof ApiError)) return false;
  return error.code === "network" || error.status >= 500 || (error.status >= 200 && error.status < 300);
}

/** The API's refusal of a used idempotency key with another body: the key's first submission was recorded. */
export function keyReused(error: unknown): boolean {
  if (!(error instanceof ApiError) || error.code !== "validation_failed") return false;
  const details = error.details;
  return (
    typeof details === "object" &&
    details !== null &&
    "reason" in details &&
    details.reason === "idempotency_key_reused"
  );
}

/** The Turkish text to show for any failure of an API call or a handler. */
export function errorMessage(error: unknown): string {
  if (!(error instanceof ApiError)) return apiErrorTexts.internal;
  if (error.code === "network") return networkText;
  return keyReused(error) ? firstRecordedText : codeMessage(error.code);
}

/** The field a `validation_failed` answer names in its details (`{field}`), else null. */
export function failedFieldOf(error: unknown): string | null {
  if (!(error instanceof ApiError) || error.code !== "validation_failed") return null;
  const details = error.details;
  if (typeof details !== "object" || details === null || !("field" in details)) return null;
  return typeof details.field === "string" && details.field !== "" ? details.field : null;
}

/**
 * The text for an error of the authentication client, or undefined when the
 * request never reached the service (the caller then shows the network text).
 */
export function authErrorMessage(error: unknown): string | undefined {
  if (isAuthRetryableFetchError(error)) return undefined;
  const code = isAuthError(error) ? error.code : undefined;
  if (typeof code === "string" && hasOwn(authErrorTexts, code)) return authErrorTexts[code];
  return authFallbackText;
}
