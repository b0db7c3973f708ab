// Shops, members and business modules.
export const MEMBER_ROLES = ["owner", "manager", "staff"] as const;
export type MemberRole = (typeof MEMBER_ROLES)[number];
export const memberRoleLabels: Record<MemberRole, string> = {
  owner: "Sahip",
  manager: "Müdür",
  staff: "Çalışan",
};

/** Canonical order: a module list sent to the API is put in this order. */
export const BUSINESS_MODULES = ["repairs", "devices", "products"] as const;
export type BusinessModule = (typeof BUSINESS_MODULES)[number];
export const businessModuleLabels: Record<BusinessModule, { name: string; description: string }> = {
  repairs: { name: "Teknik servis", description: "Servis kaydı, tamir aşamaları, teslim ve garanti" },
  devices: { name: "Cihaz alım-satımı", description: "İkinci el cihaz alma, stok ve satış (IMEI ile)" },
  products: { name: "Aksesuar satışı", description: "Kılıf, şarj aleti gibi adetle stok tutulan ürünler" },
};

export const BUSINESS_TYPES = ["phone", "computer", "both"] as const;
export type BusinessType = (typeof BUSINESS_TYPES)[number];
export const businessTypeLabels: Record<BusinessType, string> = {
  phone: "Telefon",
  computer: "Bilgisayar",
  both: "İkisi de",
};
