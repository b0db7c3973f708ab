// The outside sites the program names. The shell's own list (native shell.json)
// holds the same hosts; the two are kept equal by a test.
export const makerSiteHost = "tamrel.app";
export const trackingSiteHost = "takip.tamrel.app";
export const whatsAppHost = "wa.me";
export const eDevletImeiPage = "https://www.turkiye.gov.tr/imei-sorgulama";
/** The e-Devlet mobile API; the native relay forwards only its IMEI query on this host. */
export const eDevletMobileApi = "https://m.turkiye.gov.tr/api.php";
